// A table per drum kit: one row per drum entry, its values and labels as the field model reads
// them.
#include <cstdio>
#include <cstring>

#include "format/record_walk.h"
#include "html/html_text.h"
#include "html/page_parts.h"
#include "output/out.h"

namespace pcgdump {

namespace {

constexpr const RecordLayout& drum = drum_entry_layout;

// The columns of the table after the slot, each headed by its field's name for people.
constexpr const Field* drum_columns[] = {
    &model_field(drum, "sound_plus_one"), &model_field(drum, "key"),
    &model_field(drum, "level_offset"),   &model_field(drum, "d_value"),
    &model_field(drum, "ex_code"),        &model_field(drum, "pan"),
    &model_field(drum, "cd_pair"),
};

// Closes the table of a kit.
void end_kit() { out_printf("</tbody>\n</table>\n</section>\n"); }

// Opens the section and the table of a kit, under its heading.
void begin_kit(std::int32_t kit)
{
    out_printf(
        "<section class=\"kit\" id=\"kit-%d\">\n<h3>Drum kit Dr%d</h3>\n<table>\n"
        "<thead><tr><th>Slot</th>",
        kit, kit);
    for (const Field* column : drum_columns) {
        out_printf("<th title=\"");
        html_text(column->description);
        out_printf("\">");
        html_text(column->title);
        out_printf("</th>");
    }
    out_printf("</tr></thead>\n<tbody>\n");
}

// Writes the row of one drum entry: the label of each column's field where the report shows
// one, its number otherwise.
void print_drum_row(const DrumEntry& entry, std::int32_t slot)
{
    out_printf("<tr><td>%02d</td>", slot);
    for (const Field* column : drum_columns) {
        out_printf("<td>");
        const char* label = field_label(*column, entry.bytes, FieldPlace::record);
        if (label != nullptr)
            html_text(label);
        else
            print_field_number(*column, entry.bytes);
        out_printf("</td>");
    }
    out_printf("</tr>\n");
}

}  // namespace

bool print_drum_kits(const SectionState& drums)
{
    out_printf("<section aria-labelledby=\"kits\">\n<h2 id=\"kits\">Drum kits</h2>\n");
    SectionReader reader;
    const bool reached =
        start_section(reader, page_block, pcg_stream, drums.section, drum_entry_size, drums.wanted);
    std::int32_t read = 0;
    DrumEntry entry{};
    while (reached && read < drums.wanted) {
        const std::uint8_t* const record = next_record(reader);
        if (record == nullptr) break;
        std::memcpy(entry.bytes, record, sizeof entry.bytes);
        const std::int32_t slot = read % drums_per_kit;
        if (slot == 0) {
            if (read > 0) end_kit();
            begin_kit(read / drums_per_kit + first_drum_kit);
        }
        print_drum_row(entry, slot);
        ++read;
    }
    if (read > 0) end_kit();
    if (drums.wanted <= 0) out_printf("<p>The file holds no drum entries.</p>\n");
    const bool complete = drums.wanted <= 0 || (reached && read == drums.wanted);
    if (!complete) print_section_end(drums, read, reached);
    out_printf("</section>\n");
    return complete;
}

}  // namespace pcgdump
