/*
 * Compares what a selection asks for, first by label and then by index, with a file's count of
 * program records, and names on standard error each program beyond that count.
 */
#include "format/selection.h"

#include <cstdio>

#include "output/terminal.h"

namespace pcgdump {

bool report_missing_programs(const Selection& selection, const char* path, std::int32_t count)
{
    // Without by_label the program data is not narrowed, so label and index choices are ignored.
    if (!selection.by_label) return false;
    // The last word on standard error: a failure to write it has nowhere to be told.
    bool missing = false;
    for (int slot = 0; slot < program_label_count; ++slot) {
        if (!selection.label_chosen[slot] || holds_label(slot, count)) continue;
        (void)std::fprintf(stderr, "pcgdump: no program %s in %s\n", program_label(slot),
                           shown_text(path).text);
        missing = true;
    }
    for (int i = 0; i < selection.record_chosen_count; ++i) {
        const std::int32_t index = selection.record_chosen[i];
        // Indexes start at 0: with 72 records, 71 is held and 72 is reported.
        if (index < count) continue;
        (void)std::fprintf(stderr, "pcgdump: no program %s/%d in %s\n", program_label(index),
                           static_cast<int>(index), shown_text(path).text);
        missing = true;
    }
    return missing;
}

}  // namespace pcgdump
