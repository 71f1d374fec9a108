// The programs at a glance: the 64 normal programs as a grid of banks by programs, then the
// drum programs and the drum kits, each linking to its panel or its table.
#include <climits>
#include <cstdio>
#include <cstring>

#include "format/kit_grouping.h"
#include "format/program_label.h"
#include "format/record_walk.h"
#include "format/section_reader.h"
#include "html/html_text.h"
#include "html/page_parts.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// A row of the grid: one bank, its programs 1 to 8.
constexpr int programs_per_bank = 8;

// Writes one cell of the grid: the program's number and, where the file names it, its name;
// a link where the page has the program's panel.
void print_grid_cell(std::int32_t index, const char* name, bool linked)
{
    if (linked) {
        out_printf("<td><a href=\"#");
        print_program_anchor(index);
        out_printf("\">");
    } else {
        out_printf("<td class=\"none\">");
    }
    out_printf("<span class=\"num\">");
    html_text(program_label(index));
    out_printf("</span>");
    if (name != nullptr) {
        constexpr const Field& field = model_field(name_record_layout, "name");
        const auto* bytes =
            reinterpret_cast<const std::uint8_t*>(name);  // NOLINT(*-reinterpret-cast)
        print_name(bytes, text_length(field, bytes));
    }
    if (linked)
        out_printf("</a></td>");
    else
        out_printf("</td>");
}

// Writes the grid of the normal programs, with the names from the name section when its
// listing is chosen. Answers false when that listing ended early.
bool print_names_grid(const PageSections& sections, const Selection& selection)
{
    const SectionState& names = sections.names;
    const bool reading = selection.names && names.wanted > 0;
    SectionReader reader;
    const bool reached = !reading || start_section(reader, page_block, pcg_stream, names.section,
                                                   program_name_size, names.wanted);
    std::int32_t read = 0;
    bool more = reading && reached;

    out_printf(
        "<table class=\"grid\">\n<caption>Normal programs: bank by program, D11 to "
        "D88</caption>\n<thead><tr><td></td>");
    for (int program = 1; program <= programs_per_bank; ++program)
        out_printf("<th>%d</th>", program);
    out_printf("</tr></thead>\n<tbody>\n");
    char name[program_name_size + 1];
    for (std::int32_t index = 0; index < normal_program_count; ++index) {
        if (index % programs_per_bank == 0)
            out_printf("<tr><th>D%d</th>", index / programs_per_bank + 1);
        // The names are read in step with the cells, as far as the listing reads them.
        const std::uint8_t* const record =
            more && read < names.wanted ? next_record(reader) : nullptr;
        more = record != nullptr;
        if (more) {
            std::memcpy(name, record, program_name_size);
            name[program_name_size] = '\0';
            ++read;
        }
        print_grid_cell(index, more ? name : nullptr, has_panel(sections, selection, index));
        if (index % programs_per_bank == programs_per_bank - 1) out_printf("</tr>\n");
    }
    out_printf("</tbody>\n</table>\n");

    const bool complete = !reading || (reached && read == names.wanted);
    if (!complete) print_section_end(names, read, reached);
    return complete;
}

// Writes a link to the panel of every chosen drum program, named as its record names it.
// Only the records are read; their listing's state is the panels' business.
void print_drum_program_links(const PageSections& sections, const Selection& selection)
{
    const SectionState& programs = sections.programs;
    out_printf("<h3>Drum programs</h3>\n");
    // Summed in 64 bits: past a 32-bit offset it is beyond any section, where a long has 32.
    const std::int64_t first_drum = std::int64_t{programs.section.offset} +
                                    std::int64_t{normal_program_count} * program_record_size;
    const bool any = programs.reachable && programs.present > normal_program_count;
    SectionReader reader;
    if (!any || first_drum > INT32_MAX ||
        !start_section(reader, page_block, pcg_stream,
                       PcgSection{static_cast<std::int32_t>(first_drum), 0}, program_record_size,
                       programs.present - normal_program_count)) {
        out_printf("<p>None.</p>\n");
        return;
    }
    constexpr const Field& name_field = model_field(program_record_layout, "name");
    bool listed = false;
    for (std::int32_t index = normal_program_count; index < programs.present; ++index) {
        const std::uint8_t* const record = next_record(reader);
        if (record == nullptr) break;
        if (!shows_program(selection, index)) continue;
        if (!listed) out_printf("<ul class=\"links\">\n");
        listed = true;
        out_printf("<li><a href=\"#");
        print_program_anchor(index);
        out_printf("\"><span class=\"num\">");
        html_text(program_label(index));
        out_printf("</span>");
        print_name(record, text_length(name_field, record));
        out_printf("</a></li>\n");
    }
    if (listed)
        out_printf("</ul>\n");
    else
        out_printf("<p>None.</p>\n");
}

// Writes a link to the table of every drum kit the file holds entries of.
void print_kit_links(const SectionState& drums)
{
    out_printf("<h3>Drum kits</h3>\n");
    if (drums.present <= 0 || !drums.reachable) {
        out_printf("<p>None.</p>\n");
        return;
    }
    out_printf("<ul class=\"links\">\n");
    for (std::int32_t first = 0; first < drums.present; first += drums_per_kit) {
        const std::int32_t kit = kit_place(first).kit;
        const std::int32_t left = drums.present - first;
        out_printf("<li><a href=\"#kit-%d\"><span class=\"num\">Dr%d</span>%d drums</a></li>\n",
                   kit, kit, left < drums_per_kit ? left : drums_per_kit);
    }
    out_printf("</ul>\n");
}

}  // namespace

bool print_glance(const PageSections& sections, const Selection& selection)
{
    if (!selection.names && !selection.programs && !selection.drums) return true;
    out_printf("<nav aria-labelledby=\"glance\">\n<h2 id=\"glance\">Programs at a glance</h2>\n");
    bool complete = true;
    if (selection.names || selection.programs) complete = print_names_grid(sections, selection);
    if (selection.programs) print_drum_program_links(sections, selection);
    if (selection.drums) print_kit_links(sections.drums);
    out_printf("</nav>\n");
    return complete;
}

}  // namespace pcgdump
