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

constexpr const Field& osc1_field = model_field(program_record_layout, "osc1");
constexpr const Field& osc2_field = model_field(program_record_layout, "osc2");
constexpr const Field& name_field = model_field(program_record_layout, "name");

// Writes a label without the blanks that some labels carry to match a longer one.
void print_label(const char* label)
{
    std::size_t length = std::strlen(label);
    while (length > 0 && label[length - 1] == ' ') --length;
    html_text(label, length);
}

// The digits of a byte in hexadecimal, two for each byte value.
constexpr char hex_digits[] = "0123456789ABCDEF";

// Writes a field's bytes as they lie in the file, each as two hexadecimal digits.
void print_raw_bytes(const std::uint8_t* bytes, int width)
{
    char text[3 * 8];
    int length = 0;
    for (int at = 0; at < width && at < 8; ++at) {
        if (at > 0) text[length++] = ' ';
        text[length++] = hex_digits[bytes[at] >> 4];
        text[length++] = hex_digits[bytes[at] & 0x0F];
    }
    out_write(text, static_cast<std::size_t>(length));
}

// Answers the label the page shows for a field at this place, or nullptr for none.
const char* shown_label(const FieldView& view, ProgramKind kind)
{
    // A drum program's oscillator mode is not consulted; the report says "Drum".
    if (view.field.label == LabelKind::osc_mode && kind == ProgramKind::drum) return "Drum";
    return view_label(view);
}

// Writes a bit field's parts as its value: each part's name and its label, or its number where
// it has none, "Mono/Poly Poly, Hold On".
void print_parts(const FieldView& view)
{
    for (std::size_t at = 0; at < view.field.parts.size(); ++at) {
        const FieldPart& part = view.field.parts[at];
        if (at > 0) out_write(", ", 2);
        print_part_name(view, at);
        out_write(" ", 1);
        const char* label = view_part_label(view, part);
        if (label != nullptr)
            print_label(label);
        else
            out_printf("%d", view_part_value(view, part));
    }
}

// Writes a field's value at one place: its label, or its number where it has none; a bit field
// without a label of its own its parts. Answers whether it wrote a label. The label is written
// before another is asked for, as some labels share one buffer.
bool print_value_cell(const FieldView& view, ProgramKind kind)
{
    const char* label = shown_label(view, kind);
    out_write("<td>", 4);
    if (label != nullptr)
        print_label(label);
    else if (view.field.parts.empty())
        print_field_number(view.field, view.base);
    else
        print_parts(view);
    return label != nullptr;
}

// Writes, quieter, what is stored at one place where the value does not say it: a bit field's
// byte in hexadecimal, the number behind a label.
void print_stored_cell(const FieldView& view)
{
    out_write("<td>", 4);
    if (!view.field.parts.empty())
        print_raw_bytes(view_bytes(view), view.field.width);
    else
        print_field_number(view.field, view.base);
}

// Writes the row of one field, with its value at each place it is shown at, one or both
// oscillators' side by side, and then what each stores where the value does not say it. The
// cells' end tags, and the stored cells where there is nothing to show, are left out.
void print_field_row(const FieldView& view, const FieldView* second, ProgramKind kind)
{
    print_field_head(view);
    bool labelled = print_value_cell(view, kind);
    if (second != nullptr) labelled = print_value_cell(*second, kind) || labelled;
    if (labelled || !view.field.parts.empty()) {
        print_stored_cell(view);
        if (second != nullptr) print_stored_cell(*second);
    }
    out_write("\n", 1);
}

// Writes the head of a table whose values stand in a column for each of two oscillators.
void print_oscillator_columns() { out_printf("<tr><td><th>Osc 1<th>Osc 2\n"); }

// Writes the rows of one of the report's blocks, as the walk of the record or of the first
// oscillator's block hands its fields on: those of the block that the program's kind shows.
// The fields of an oscillator's block stand beside those of the second oscillator's, where the
// program has one, read at the same place in that block.
class BlockRows : public RecordVisitor {
public:
    BlockRows(ReportBlock shown, const std::uint8_t* record, ProgramKind of)
        : block(shown), second_base(record + osc2_field.offset), kind(of)
    {
    }

    void field(const FieldView& view) const
    {
        const Field& f = view.field;
        if (f.block != block || f.type == FieldType::text || plotted_field(f)) return;
        if (view.block == nullptr) {
            if (field_shown(f, view.place, kind)) print_field_row(view, nullptr, kind);
            return;
        }
        const FieldView second{f, &osc2_field, second_base, FieldPlace::osc2};
        const bool two = field_shown(osc2_field, FieldPlace::osc2, kind);
        print_field_row(view, two ? &second : nullptr, kind);
    }

    // The record's walk shows the record's own fields; the oscillators' follow in a table of
    // their own.
    static bool begin_block(const FieldView& /*block*/) { return false; }

private:
    ReportBlock block;
    const std::uint8_t* second_base;
    ProgramKind kind;
};

// The tables of a panel: the report's blocks, the second oscillator's beside the first's, the
// oscillator block's rows of the record apart from those of each oscillator.
struct PanelTable {
    const char* title;         // for players, with the report's block numbers
    const char* title_double;  // where the second oscillator stands beside the first
    ReportBlock block;
    bool oscillators;  // each oscillator's fields, else the record's own
};

constexpr PanelTable panel_tables[] = {
    {"Oscillator (1)", "Oscillators (1)", ReportBlock::oscillator, false},
    {"Level and output (1)", "Levels and outputs (1)", ReportBlock::oscillator, true},
    {"Filter, VDF (2)", "Filter, VDF (2 and 3)", ReportBlock::vdf, true},
    {"Amplifier, VDA (4)", "Amplifier, VDA (4 and 5)", ReportBlock::vda, true},
    {"Modulation, VDF MG/JS (7)", "Modulation, VDF MG/JS (7)", ReportBlock::mg_js, false},
    {"Effects (8)", "Effects (8)", ReportBlock::effect, false},
};

// Writes one table of a panel under its caption.
void print_table(const PanelTable& table, const std::uint8_t* record, ProgramKind kind)
{
    const bool two = field_shown(osc2_field, FieldPlace::osc2, kind);
    // The style sheet tells the stored cells by their column: the third, or from the fourth on
    // where two oscillators stand side by side.
    if (two && table.oscillators)
        out_printf("<table class=two><caption>");
    else
        out_printf("<table><caption>");
    html_text(two ? table.title_double : table.title);
    out_printf("</caption>\n");
    BlockRows rows(table.block, record, kind);
    if (table.oscillators) {
        if (two) print_oscillator_columns();
        walk_block(osc1_field, record, rows);
    } else {
        walk_record(program_record_layout, record, rows);
    }
    out_printf("</table>\n");
}

}  // namespace

namespace {

// Answers the drum kit that shares a drum program's label, where the page shows its table, or
// 0: Dr7 for the first drum program and Dr8 for the second.
std::int32_t kit_of(const PageSections& sections, std::int32_t index)
{
    const std::int32_t kit = index - normal_program_count + first_drum_kit;
    const SectionState& drums = sections.drums;
    if (index < normal_program_count || index >= normal_program_count + 2) return 0;
    if (!drums.shown || !drums.reachable) return 0;
    return std::int64_t{kit - first_drum_kit} * drums_per_kit < drums.present ? kit : 0;
}

}  // namespace

void print_program_panel(const PageSections& sections, std::int32_t index,
                         const std::uint8_t* record)
{
    const ProgramKind kind = program_kind(index, record);
    out_printf("<article class=%s id=", program_kind_name(kind));
    print_program_anchor(index);
    out_printf(">\n<h3><span class=\"num\">");
    html_text(program_label(index));
    out_printf("</span> ");
    print_name(record, text_length(name_field, record));
    out_printf(" <span class=kind>%s</span></h3>\n", program_kind_name(kind));
    const std::int32_t kit = kit_of(sections, index);
    if (kit > 0) out_printf("<p><a href=\"#kit-%d\">Its drum kit, Dr%d</a></p>\n", kit, kit);
    print_envelope_plots(record, kind);
    out_printf("<div class=blocks>\n");
    for (const PanelTable& table : panel_tables) print_table(table, record, kind);
    out_printf("</div>\n</article>\n");
}

namespace {

// The panels as a printer of the one section loop, run over the program data alone: a panel
// for every record the selection chooses, the others read and passed over by the loop, so that
// a short section shows whatever was chosen of it.
class PanelPrinter : public FormPrinter {
public:
    explicit PanelPrinter(const PageSections& measured) : sections(measured) {}

    static void section(const FormSection& /*section*/)
    {
        out_printf(
            "<section aria-labelledby=\"programs\">\n<h2 id=\"programs\">Program data</h2>\n");
    }

    void record(const FormSection& /*section*/, std::int32_t index, const std::uint8_t* bytes) const
    {
        print_program_panel(sections, index, bytes);
    }

    [[nodiscard]] SectionOutcome end_section(const FormSection& /*section*/,
                                             const SectionReader& reader) const
    {
        print_listing_end(sections.programs, reader.outcome);
        return reader.outcome;
    }

private:
    const PageSections& sections;
};

}  // namespace

bool print_program_panels(const PageSections& sections, const Selection& selection)
{
    PanelPrinter panels(sections);
    const FileOutcome read = print_sections(
        *sections.file, part_selection(selection, false, false, true), page_block, panels);
    return complete(read.programs);
}

}  // namespace pcgdump
