#include "format/selection.h"

#include <cstdio>

#include "output/terminal.h"

namespace pcgdump {

namespace {

// Names one program not found: beyond the file's count of records, or among the records of a
// section that ended before them. index is -1 for a label asked for alone.
void say_missing(const char* label, int index, const char* path, bool cut_off)
{
    char asked[16];
    if (index < 0)
        (void)std::snprintf(asked, sizeof asked, "%s", label);
    else
        (void)std::snprintf(asked, sizeof asked, "%s/%d", label, index);
    if (cut_off)
        (void)std::fprintf(stderr,
                           "pcgdump: %s: no program %s in the part of the file that could be "
                           "read\n",
                           path, asked);
    else
        (void)std::fprintf(stderr, "pcgdump: no program %s in %s\n", asked, path);
}

}  // namespace

bool report_missing_programs(const Selection& selection, const char* path, std::int32_t count,
                             std::int32_t read)
{
    if (!selection.by_label) return false;
    // The last word on standard error: a failure to write it has nowhere to be told.
    const ShownText shown = shown_text(path);
    bool missing = false;
    for (int slot = 0; slot < program_label_count; ++slot) {
        if (!selection.label_chosen[slot] || holds_label(slot, read)) continue;
        say_missing(program_label(slot), -1, shown.text, holds_label(slot, count));
        missing = true;
    }
    for (int i = 0; i < selection.record_chosen_count; ++i) {
        const std::int32_t index = selection.record_chosen[i];
        if (index < read) continue;
        say_missing(program_label(index), static_cast<int>(index), shown.text, index < count);
        missing = true;
    }
    return missing;
}

}  // namespace pcgdump
