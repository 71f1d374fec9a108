// The programs at a glance: the 64 normal programs as a grid of banks by programs, then the
// drum programs and the drum kits, each linking to its panel or its table.
#include <cstdio>

#include "format/kit_grouping.h"
#include "format/program_label.h"
#include "format/record_walk.h"
#include "format/section_printer.h"
#include "format/section_reader.h"
#include "html/html_text.h"
#include "html/page_parts.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// A row of the grid: one bank, its programs 1 to 8.
constexpr int programs_per_bank = 8;

// Writes one cell of the grid: the program's number and, where the file names it, its name
// record's name; a link where the page has the program's panel.
void print_grid_cell(std::int32_t index, const std::uint8_t* name, bool linked)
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
    out_printf("</span> ");
    if (name != nullptr) {
        constexpr const Field& field = model_field(name_record_layout, "name");
        print_name(name, text_length(field, name));
    }
    if (linked)
        out_printf("</a></td>");
    else
        out_printf("</td>");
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
        out_printf("<li><a href=\"#kit-%d\"><span class=\"num\">Dr%d</span> %d drums</a></li>\n",
                   kit, kit, left < drums_per_kit ? left : drums_per_kit);
    }
    out_printf("</ul>\n");
}

// The glance as a printer of the one section loop, run over the name listing and the program
// data as the selection chooses them: the grid of the normal programs with the names their
// records give, then a link to the panel of every chosen drum program, named as its record
// names it, then the links to the kits, which the file's size tells without a read.
class GlancePrinter : public FormPrinter {
public:
    GlancePrinter(const PageSections& measured, const Selection& chosen)
        : sections(measured), selection(chosen)
    {
    }

    // Answers whether the chosen name listing read every name it means to.
    [[nodiscard]] bool names_complete() const { return names_whole; }

    void begin()
    {
        out_printf(
            "<nav aria-labelledby=\"glance\">\n<h2 id=\"glance\">Programs at a glance</h2>\n");
        if (!selection.names && !selection.programs) return;
        grid_open = true;
        out_printf(
            "<table class=\"grid\">\n<caption>Normal programs: bank by program, D11 to "
            "D88</caption>\n<thead><tr><td></td>");
        for (int program = 1; program <= programs_per_bank; ++program)
            out_printf("<th>%d</th>", program);
        out_printf("</tr></thead>\n<tbody>\n");
    }

    // The drum programs' links follow the grid, whose names are all read by then.
    void section(const FormSection& section)
    {
        if (section.number != 2) return;
        finish_grid();
        out_printf("<h3>Drum programs</h3>\n");
    }

    // A name record fills the next cell of the grid; a chosen drum program gets its link.
    void record(const FormSection& section, std::int32_t index, const std::uint8_t* bytes)
    {
        if (section.number == 0) {
            print_cell(bytes);
            return;
        }
        // Only the drum programs that the file's size promises, as the head counts them.
        const SectionState& programs = sections.programs;
        if (index < normal_program_count || index >= programs.present || !programs.reachable)
            return;
        constexpr const Field& name_field = model_field(program_record_layout, "name");
        if (!listed) out_printf("<ul class=\"links\">\n");
        listed = true;
        out_printf("<li><a href=\"#");
        print_program_anchor(index);
        out_printf("\"><span class=\"num\">");
        html_text(program_label(index));
        out_printf("</span> ");
        print_name(bytes, text_length(name_field, bytes));
        out_printf("</a></li>\n");
    }

    SectionOutcome end_section(const FormSection& section, const SectionReader& reader)
    {
        if (section.number == 0) {
            finish_grid();
            names_whole = complete(reader.outcome);
            if (!names_whole)
                print_section_end(sections.names, reader.outcome.read, reader.outcome.reached);
        } else if (listed) {
            out_printf("</ul>\n");
        } else if (sections.programs.reachable &&
                   sections.programs.present > normal_program_count) {
            // The file holds drum programs, which the run did not ask for.
            out_printf("<p>The file's drum programs were not chosen.</p>\n");
        } else {
            out_printf("<p>None.</p>\n");
        }
        return reader.outcome;
    }

    void end(const FileOutcome& /*outcome*/)
    {
        finish_grid();
        if (selection.drums) print_kit_links(sections.drums);
        out_printf("</nav>\n");
    }

private:
    // Writes the next cell of the grid, with the name its record gives, or none for null.
    void print_cell(const std::uint8_t* name)
    {
        const std::int32_t index = cell++;
        if (index % programs_per_bank == 0)
            out_printf("<tr><th>D%d</th>", index / programs_per_bank + 1);
        print_grid_cell(index, name, has_panel(sections, selection, index));
        if (index % programs_per_bank == programs_per_bank - 1) out_printf("</tr>\n");
    }

    // Writes the cells that no name record filled and closes the grid, once.
    void finish_grid()
    {
        if (!grid_open) return;
        grid_open = false;
        while (cell < normal_program_count) print_cell(nullptr);
        out_printf("</tbody>\n</table>\n");
    }

    const PageSections& sections;
    const Selection& selection;
    bool grid_open = false;   // the grid is begun and not yet closed
    std::int32_t cell = 0;    // the next cell of the grid to write
    bool listed = false;      // a drum program's link has been written
    bool names_whole = true;  // the name listing, where chosen, read every name it means to
};

}  // namespace

bool print_glance(const PageSections& sections, const Selection& selection)
{
    if (!selection.names && !selection.programs && !selection.drums) return true;
    // The kits' links need no read: the glance reads the names, as many as the grid lists, and
    // the drum programs.
    GlancePrinter glance(sections, selection);
    (void)print_sections(*sections.file, part_selection(selection, true, false, true), page_block,
                         glance, normal_program_count);
    return glance.names_complete();
}

}  // namespace pcgdump
