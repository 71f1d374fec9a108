// A table per drum kit: one row per drum entry, its values and labels as the field model reads
// them.
#include <cstdio>

#include "format/kit_grouping.h"
#include "format/record_walk.h"
#include "format/section_printer.h"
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

// The drum tables as a printer of the one section loop, run over the drum kits alone: a table
// for each kit as the loop's grouping hands the kits on, a row for each entry.
class KitTables : public FormPrinter {
public:
    explicit KitTables(const SectionState& measured) : drums(measured) {}

    static void section(const FormSection& /*section*/)
    {
        out_printf("<section aria-labelledby=\"kits\">\n<h2 id=\"kits\">Drum kits</h2>\n");
    }

    // Opens the section and the table of a kit, under its heading.
    static void begin_kit(std::int32_t kit)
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

    // Writes the row of one drum entry: the label of each column's field where the report
    // shows one, its number otherwise.
    static void entry(std::int32_t /*index*/, KitPlace place, const std::uint8_t* bytes)
    {
        out_printf("<tr><td>%02d</td>", place.slot);
        for (const Field* column : drum_columns) {
            out_printf("<td>");
            const char* label = field_label(*column, bytes, FieldPlace::record);
            if (label != nullptr)
                html_text(label);
            else
                print_field_number(*column, bytes);
            out_printf("</td>");
        }
        out_printf("</tr>\n");
    }

    // Closes the table of a kit.
    static void end_kit() { out_printf("</tbody>\n</table>\n</section>\n"); }

    [[nodiscard]] SectionOutcome end_section(const FormSection& /*section*/,
                                             const SectionReader& reader) const
    {
        print_listing_end(drums, reader.outcome);
        return reader.outcome;
    }

private:
    const SectionState& drums;
};

}  // namespace

bool print_drum_kits(const PageSections& sections, const Selection& selection)
{
    KitTables kits(sections.drums);
    const FileOutcome read = print_sections(
        *sections.file, part_selection(selection, false, true, false), page_block, kits);
    return complete(read.drums);
}

}  // namespace pcgdump
