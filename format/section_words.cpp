#include "format/section_words.h"

#include <cstdio>
#include <cstring>

#include "output/terminal.h"

namespace pcgdump {

namespace {

// Appends to text, in the report's words, how one section shown ended when it did not end
// whole: its size is negative, it lies outside the file, or the file holds only some of its
// records. The words are worked out from the header and the file's size, so that every form
// says the same.
void describe_section(char* text, std::size_t room, const char* path, const char* title,
                      const char* records, PcgSection section, std::int32_t record_size,
                      std::int64_t file_size, const SectionOutcome& outcome)
{
    const std::size_t used = std::strlen(text);
    if (used + 1 >= room) return;
    char* const to = text + used;
    const std::size_t left = room - used;
    const ShownText shown = shown_text(path);
    if (section.size < 0) {
        (void)std::snprintf(to, left, "pcgdump: %s: the %s section's size, %ld, is negative\n",
                            shown.text, title, static_cast<long>(section.size));
        return;
    }
    if (complete(outcome)) return;
    const std::int64_t count = section_count(section, record_size);
    if (!outcome.reached || (file_size >= 0 && section.offset >= file_size)) {
        (void)std::snprintf(to, left,
                            "pcgdump: %s: the %s section, at offset %ld, lies outside the file\n",
                            shown.text, title, static_cast<long>(section.offset));
        return;
    }
    const std::int64_t room_in_file = file_size >= 0 ? file_size - section.offset : 0;
    const std::int64_t held = file_size >= 0 ? room_in_file / record_size : outcome.read;
    if (held < count)
        (void)std::snprintf(to, left, "pcgdump: %s: the file holds %lld of its %lld %s\n",
                            shown.text, static_cast<long long>(held), static_cast<long long>(count),
                            records);
    else
        (void)std::snprintf(to, left,
                            "pcgdump: %s: the %s section ends early, after %lld of its %ld bytes\n",
                            shown.text, title, static_cast<long long>(room_in_file),
                            static_cast<long>(section.size));
}

}  // namespace

void describe_sections(char* text, std::size_t room, const char* path, const PcgHeader& header,
                       std::int64_t file_size, const FileOutcome& outcome)
{
    if (room == 0) return;
    text[0] = '\0';
    if (outcome.names_shown)
        describe_section(text, room, path, "program-name", "program names",
                         pcg_section(header, names_entry), program_name_size, file_size,
                         outcome.names);
    if (outcome.drums_shown)
        describe_section(text, room, path, "drum-kit", "drum entries",
                         pcg_section(header, drums_entry), drum_entry_size, file_size,
                         outcome.drums);
    if (outcome.programs_shown)
        describe_section(text, room, path, "program-data", "program records",
                         pcg_section(header, programs_entry), program_record_size, file_size,
                         outcome.programs);
}

}  // namespace pcgdump
