// A panel per program: its number, name and kind, its envelope plots, and its settings block
// by block, as the field model places them in the report's blocks, each field under its name
// for people, its label first and its number and bytes beside it.
#include <cstdio>
#include <cstring>

#include "format/program_label.h"
#include "format/record_walk.h"
#include "format/section_printer.h"
#include "html/html_text.h"
#include "html/model_texts.h"
#include "html/page_parts.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// The report's blocks in the report's order, each with the place of the fields it shows.
struct PanelBlock {
    ReportBlock block;
    FieldPlace place;
};

constexpr PanelBlock panel_blocks[] = {
    {ReportBlock::oscillator, FieldPlace::record}, {ReportBlock::vdf, FieldPlace::osc1},
    {ReportBlock::vdf, FieldPlace::osc2},          {ReportBlock::vda, FieldPlace::osc1},
    {ReportBlock::vda, FieldPlace::osc2},          {ReportBlock::mg_js, FieldPlace::record},
    {ReportBlock::effect, FieldPlace::record},
};

constexpr const Field& osc1_field = model_field(program_record_layout, "osc1");
constexpr const Field& osc2_field = model_field(program_record_layout, "osc2");
constexpr const Field& name_field = model_field(program_record_layout, "name");

// Answers the block field of the program record for an oscillator's place.
const Field& osc_field(FieldPlace place)
{
    return place == FieldPlace::osc2 ? osc2_field : osc1_field;
}

// Writes a label without the blanks that some labels carry to match a longer one.
void print_label(const char* label)
{
    std::size_t length = std::strlen(label);
    while (length > 0 && label[length - 1] == ' ') --length;
    html_text(label, length);
}

// Writes a field's bytes as they lie in the file, each in hexadecimal.
void print_raw_bytes(const std::uint8_t* bytes, int width)
{
    for (int at = 0; at < width; ++at) {
        if (at > 0) out_printf(" ");
        out_printf("0x%02X", bytes[at]);
    }
}

// Writes which bits of its byte a part is read from: "bit 5", "bits 0-4", "bits 0 and 4".
void print_part_bits(const FieldPart& part)
{
    const unsigned mask =
        part.kind == PartKind::number ? unsigned{part.mask} << part.shift : unsigned{part.mask};
    int first = -1;
    int last = -1;
    int count = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if ((mask >> bit & 1U) == 0) continue;
        if (first < 0) first = bit;
        last = bit;
        ++count;
    }
    if (count == 1)
        out_printf("bit %d", first);
    else if (count == last - first + 1)
        out_printf("bits %d-%d", first, last);
    else
        out_printf("bits %d and %d", first, last);
}

// Writes a row of its own for each part of a bit field: the part's name, its label or its
// number, and, in the quieter column, its number and the bits it is read from.
void print_part_rows(const FieldView& view)
{
    for (std::size_t at = 0; at < view.field.parts.size(); ++at) {
        const FieldPart& part = view.field.parts[at];
        out_printf("<tr class=\"part\"><th");
        print_part_head(view, at);
        out_printf("<td>");
        const char* label = view_part_label(view, part);
        const int value = view_part_value(view, part);
        if (label != nullptr)
            print_label(label);
        else
            out_printf("%d", value);
        out_printf("</td><td class=\"raw\">");
        // A sign's value is its label; the other parts' numbers stand beside their labels.
        if (label != nullptr && part.kind != PartKind::sign) out_printf("%d (", value);
        print_part_bits(part);
        if (label != nullptr && part.kind != PartKind::sign) out_printf(")");
        out_printf("</td></tr>\n");
    }
}

// Answers the label the page shows for a field at this place, or nullptr for none.
const char* shown_label(const FieldView& view, ProgramKind kind)
{
    // A drum program's oscillator mode is not consulted; the report says "Drum".
    if (view.field.label == LabelKind::osc_mode && kind == ProgramKind::drum) return "Drum";
    return view_label(view);
}

// Writes one row of a block's table: the field's name, its label (or its number where it has
// none), and in a quieter column its number and its bytes. A bit field's row is followed by a
// row for each of its parts.
void print_field_row(const FieldView& view, ProgramKind kind)
{
    const Field& field = view.field;
    const char* label = shown_label(view, kind);
    if (field.parts.empty())
        out_printf("<tr><th");
    else
        out_printf("<tr class=\"bits\"><th");
    // A bit field without a label of its own has only its byte to show beside its name.
    if (!field.parts.empty() && label == nullptr) out_printf(" colspan=\"2\"");
    print_field_head(view);
    if (label != nullptr) {
        out_printf("<td>");
        print_label(label);
        out_printf("</td><td class=\"raw\">");
        if (field.parts.empty()) {
            print_field_number(view.field, view.base);
            out_printf(" (");
            print_raw_bytes(view_bytes(view), field.width);
            out_printf(")");
        } else {
            print_raw_bytes(view_bytes(view), field.width);
        }
    } else if (field.parts.empty()) {
        out_printf("<td>");
        print_field_number(view.field, view.base);
        out_printf("</td><td class=\"raw\">");
        print_raw_bytes(view_bytes(view), field.width);
    } else {
        out_printf("<td class=\"raw\">");
        print_raw_bytes(view_bytes(view), field.width);
    }
    out_printf("</td></tr>\n");
    if (!field.parts.empty()) print_part_rows(view);
}

// Writes the rows of one of the report's blocks at one place, as the walk of the record hands
// its fields on: those of the block at the place that the program's kind shows. The oscillator
// block also shows each oscillator's level, PEG, output pair and pan, in a group of rows under
// the oscillator's name, after the record's own rows.
class BlockRows : public RecordVisitor {
public:
    BlockRows(PanelBlock block, ProgramKind of) : panel(block), kind(of) {}

    // Answers whether the record's own rows still wait for the end of their group.
    [[nodiscard]] bool rows_open() const { return record_rows_open; }

    void field(const FieldView& view) const
    {
        const Field& f = view.field;
        if (f.block != panel.block || f.type == FieldType::text) return;
        if (!field_shown(f, view.place, kind)) return;
        print_field_row(view, kind);
    }

    bool begin_block(const FieldView& block)
    {
        const FieldPlace place = block_place(block.field);
        if (panel.block != ReportBlock::oscillator) return false;
        if (!field_shown(block.field, place, kind)) return false;
        if (record_rows_open) out_printf("</tbody>\n");
        record_rows_open = false;
        out_printf("<tbody>\n<tr class=\"group\"><th colspan=\"3\"");
        print_field_head(block);
        out_printf("</tr>\n");
        return true;
    }

    void end_block(const FieldView& /*block*/) const
    {
        if (panel.block == ReportBlock::oscillator) out_printf("</tbody>\n");
    }

private:
    PanelBlock panel;
    ProgramKind kind;
    bool record_rows_open = true;  // the oscillator block's rows of the record itself
};

// Writes one of the report's blocks as a headed table, or nothing for the second oscillator's
// blocks of a program that has one oscillator.
void print_block(const PanelBlock& panel, const std::uint8_t* record, ProgramKind kind)
{
    const bool of_osc = panel.place != FieldPlace::record;
    if (of_osc && !field_shown(osc_field(panel.place), panel.place, kind)) return;
    out_printf("<section>\n<h4>");
    html_text(block_title(panel.block, panel.place));
    out_printf("</h4>\n<table><tbody>\n");
    BlockRows rows(panel, kind);
    // A block of one oscillator's place has only that block's fields to show.
    if (of_osc)
        walk_block(osc_field(panel.place), record, rows);
    else
        walk_record(program_record_layout, record, rows);
    if (rows.rows_open()) out_printf("</tbody>\n");
    out_printf("</table>\n</section>\n");
}

}  // namespace

void print_program_panel(std::int32_t index, const std::uint8_t* record)
{
    const ProgramKind kind = program_kind(index, record);
    out_printf("<article class=\"program %s\" id=\"", program_kind_name(kind));
    print_program_anchor(index);
    out_printf("\">\n<h3><span class=\"num\">");
    html_text(program_label(index));
    out_printf("</span>");
    print_name(record, text_length(name_field, record));
    out_printf("<span class=\"kind\">%s</span></h3>\n", program_kind_name(kind));
    print_envelope_plots(index, record, kind);
    out_printf("<div class=\"blocks\">\n");
    for (const PanelBlock& panel : panel_blocks) print_block(panel, record, kind);
    out_printf("</div>\n</article>\n");
}

namespace {

// The panels as a printer of the one section loop, run over the program data alone: a panel
// for every record the selection chooses, the others read and passed over by the loop, so that
// a short section shows whatever was chosen of it.
class PanelPrinter : public FormPrinter {
public:
    explicit PanelPrinter(const SectionState& measured) : programs(measured) {}

    static void section(const FormSection& /*section*/)
    {
        out_printf(
            "<section aria-labelledby=\"programs\">\n<h2 id=\"programs\">Program data</h2>\n");
    }

    static void record(const FormSection& /*section*/, std::int32_t index,
                       const std::uint8_t* bytes)
    {
        print_program_panel(index, bytes);
    }

    [[nodiscard]] SectionOutcome end_section(const FormSection& /*section*/,
                                             const SectionReader& reader) const
    {
        print_listing_end(programs, reader.outcome);
        return reader.outcome;
    }

private:
    const SectionState& programs;
};

}  // namespace

bool print_program_panels(const PageSections& sections, const Selection& selection)
{
    PanelPrinter panels(sections.programs);
    const FileOutcome read = print_sections(
        *sections.file, part_selection(selection, false, false, true), page_block, panels);
    return complete(read.programs);
}

}  // namespace pcgdump
