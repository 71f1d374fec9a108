// A table per drum kit: one row per drum entry, its values and labels as the field model reads
// them, the sound's name beside its number and the bytes no field interprets.
#include <cstdio>

#include "format/kit_grouping.h"
#include "format/record_walk.h"
#include "format/section_printer.h"
#include "html/html_text.h"
#include "html/page_parts.h"
#include "output/out.h"
#include "vocab/vocab.h"

namespace pcgdump {

namespace {

constexpr const RecordLayout& drum = drum_entry_layout;

constexpr const Field& sound_field = model_field(drum, "sound_plus_one");

// The columns of the table after the slot, the sound and its name, each headed by its field's
// name for people.
constexpr const Field* drum_columns[] = {
    &model_field(drum, "key"),     &model_field(drum, "level_offset"),
    &model_field(drum, "d_value"), &model_field(drum, "ex_code"),
    &model_field(drum, "pan"),     &model_field(drum, "cd_pair"),
};

// The digits of a byte in hexadecimal.
constexpr char hex_digits[] = "0123456789ABCDEF";

// Writes the bytes of an entry that no field interprets, each as two hexadecimal digits, as the
// report shows them after its "|".
void print_other_bytes(const std::uint8_t* bytes)
{
    char text[3 * drum_entry_size];
    std::size_t length = 0;
    for (const Field& field : drum.fields) {
        if (field.type != FieldType::raw) continue;
        for (int at = field.offset; at < field.offset + field.width; ++at) {
            if (length > 0) text[length++] = ' ';
            text[length++] = hex_digits[bytes[at] >> 4];
            text[length++] = hex_digits[bytes[at] & 0x0F];
        }
    }
    out_write(text, length);
}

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
            "<section class=\"kit\" id=\"kit-%d\">\n<h3>Drum kit Dr%d</h3>\n<div class=\"wide\">"
            "<table>\n<caption>The drums of kit Dr%d, one a slot</caption>\n<thead><tr>"
            "<th scope=col>Slot<th scope=col>",
            kit, kit, kit);
        html_text(sound_field.title);
        out_printf("<th scope=col>Sound name");
        for (const Field* column : drum_columns) {
            out_printf("<th scope=col>");
            html_text(column->title);
        }
        out_printf("<th scope=col>Other bytes\n<tbody>\n");
    }

    // Writes the row of one drum entry: the label of each column's field where the report
    // shows one, its number otherwise; the sound's name beside its number.
    static void entry(std::int32_t /*index*/, KitPlace place, const std::uint8_t* bytes)
    {
        out_printf("<tr><th>%02d<td>", place.slot);
        html_text(field_label(sound_field, bytes, FieldPlace::record));
        out_printf("<td>");
        const std::int32_t sound = field_value(sound_field, bytes);
        if (sound > 0) html_text(sound_name(static_cast<int>(sound - 1)));
        for (const Field* column : drum_columns) {
            out_printf("<td>");
            const char* label = field_label(*column, bytes, FieldPlace::record);
            if (label != nullptr)
                html_text(label);
            else
                print_field_number(*column, bytes);
        }
        out_printf("<td>");
        print_other_bytes(bytes);
        out_printf("\n");
    }

    // Closes the table of a kit.
    static void end_kit() { out_printf("</table></div>\n</section>\n"); }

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
