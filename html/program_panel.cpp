// A panel per program: its number, name and kind, its envelope plots, and its settings block
// by block, as the field model places them in the report's blocks and labels them.
#include <cstdio>
#include <cstring>

#include "format/program_label.h"
#include "html/html_text.h"
#include "html/model_lookup.h"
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

// Writes the report's label of a field, without the '=' or ':' that joins it to its value in
// the report's lines; a field the report shows without a label is named by its description.
void print_field_heading(const Field& field)
{
    const char* label = field.report_label[0] != '\0' ? field.report_label : field.description;
    std::size_t length = std::strlen(label);
    while (length > 1 && (label[length - 1] == '=' || label[length - 1] == ':')) --length;
    html_text(label, length);
}

// Writes the decoded parts of a bit field: each part's name and its label, or its number.
void print_parts(const Field& field, std::uint8_t byte)
{
    const char* separator = "";
    for (const FieldPart& part : field.parts) {
        out_printf("%s%s: ", separator, part.name);
        const char* label = part_label(part, byte);
        if (label != nullptr)
            print_label(label);
        else
            out_printf("%d", part_value(part, byte));
        separator = "; ";
    }
}

// Writes one row of a block's table: the field's label, its number as the report prints it,
// and its label or its parts where it has them. prefix names the oscillator of a field of the
// oscillator block that the oscillator section shows.
void print_field_row(const Field& field, const std::uint8_t* base, FieldPlace place,
                     ProgramKind kind, const char* prefix)
{
    out_printf("<tr><th title=\"");
    html_text(field.description);
    out_printf("\">%s", prefix);
    print_field_heading(field);
    out_printf("</th><td>");
    print_field_number(field, base);
    out_printf("</td>");
    if (!field.parts.empty()) {
        out_printf("<td>");
        print_parts(field, base[field.offset]);
        out_printf("</td>");
    } else if (field.label == LabelKind::osc_mode && kind == ProgramKind::drum) {
        // A drum program's oscillator mode is not consulted; the report says "Drum".
        out_printf("<td>Drum</td>");
    } else if (const char* label = field_label(field, base, place); label != nullptr) {
        out_printf("<td>");
        print_label(label);
        out_printf("</td>");
    }
    out_printf("</tr>\n");
}

// Writes the rows of the fields of one layout that a block shows at this place.
void print_block_rows(const RecordLayout& layout, ReportBlock block, const std::uint8_t* base,
                      FieldPlace place, ProgramKind kind, const char* prefix)
{
    for (const Field& field : layout.fields) {
        if (field.block != block || field.type == FieldType::text) continue;
        if (!field_shown(field, place, kind)) continue;
        print_field_row(field, base, place, kind, prefix);
    }
}

// Writes one of the report's blocks as a headed table, or nothing for the second oscillator's
// blocks of a program that has one oscillator.
void print_block(const PanelBlock& panel, const std::uint8_t* record, ProgramKind kind)
{
    const bool of_osc = panel.place != FieldPlace::record;
    if (of_osc && !field_shown(osc_field(panel.place), panel.place, kind)) return;
    out_printf("<section>\n<h4>%s</h4>\n<table><tbody>\n", block_title(panel.block, panel.place));
    if (of_osc) {
        print_block_rows(osc_block_layout, panel.block, record + osc_field(panel.place).offset,
                         panel.place, kind, "");
    } else {
        print_block_rows(program_record_layout, panel.block, record, FieldPlace::record, kind, "");
        // The oscillator section also shows each oscillator's level, PEG, output pair and pan.
        if (panel.block == ReportBlock::oscillator) {
            for (const FieldPlace place : {FieldPlace::osc1, FieldPlace::osc2}) {
                if (!field_shown(osc_field(place), place, kind)) continue;
                print_block_rows(osc_block_layout, panel.block, record + osc_field(place).offset,
                                 place, kind, place == FieldPlace::osc1 ? "Osc 1 " : "Osc 2 ");
            }
        }
    }
    out_printf("</tbody></table>\n</section>\n");
}

}  // namespace

void print_program_panel(std::int32_t index, const std::uint8_t* record)
{
    const ProgramKind kind = program_kind(index, record);
    out_printf("<article class=\"program %s\" id=\"", program_kind_name(kind));
    print_program_anchor(index);
    out_printf("\">\n<h3><span class=\"num\">%s</span>", program_label(index));
    print_name(record, text_length(name_field, record));
    out_printf("<span class=\"kind\">%s</span></h3>\n", program_kind_name(kind));
    print_envelope_plots(index, record, kind);
    out_printf("<div class=\"blocks\">\n");
    for (const PanelBlock& panel : panel_blocks) print_block(panel, record, kind);
    out_printf("</div>\n</article>\n");
}

bool print_program_panels(const PageSections& sections, const Selection& selection)
{
    const SectionState& programs = sections.programs;
    out_printf("<section aria-labelledby=\"programs\">\n<h2 id=\"programs\">Program data</h2>\n");
    SectionReader reader;
    const bool reached = start_section(reader, page_block, pcg_stream, programs.section,
                                       program_record_size, programs.wanted);
    std::int32_t read = 0;
    // Every record is read, chosen or not, so that a short one shows whatever was chosen.
    while (reached && read < programs.wanted) {
        const std::uint8_t* const record = next_record(reader);
        if (record == nullptr) break;
        if (shows_program(selection, read)) print_program_panel(read, record);
        ++read;
    }
    if (programs.wanted <= 0) out_printf("<p>The file holds no program records.</p>\n");
    const bool complete = programs.wanted <= 0 || (reached && read == programs.wanted);
    if (!complete) print_section_end(programs, read, reached);
    out_printf("</section>\n");
    return complete;
}

}  // namespace pcgdump
