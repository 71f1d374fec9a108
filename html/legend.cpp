// The legend: what the panels and the drum tables show, said once for the whole page, and what
// each setting is, from the field model's descriptions, in place of a tooltip on every row.
#include <cstring>

#include "format/field_model.h"
#include "format/record_walk.h"
#include "html/html_text.h"
#include "html/page_parts.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// Answers whether a field has a row in a panel or a column in a drum table.
bool shown_field(const Field& field)
{
    if (field.type == FieldType::text || field.type == FieldType::block) return false;
    if (field.block == ReportBlock::drum_line) return field.type != FieldType::raw;
    return field.block != ReportBlock::none && field.block != ReportBlock::header &&
           field.block != ReportBlock::names && !plotted_field(field);
}

// The entries the legend has written, so that a name with the same description, as several
// fields and parts have, is said once.
class LegendEntries {
public:
    // Answers whether the entry is new, and keeps it.
    bool add(const char* name, const char* text)
    {
        for (int i = 0; i < count; ++i)
            if (std::strcmp(title[i], name) == 0 && std::strcmp(description[i], text) == 0)
                return false;
        if (count < room) {
            title[count] = name;
            description[count] = text;
            ++count;
        }
        return true;
    }

private:
    static constexpr int room = 256;  // more than the model's fields and parts
    const char* title[room] = {};
    const char* description[room] = {};
    int count = 0;
};

// Writes one entry of the legend, a name and what it is, unless it was written before.
void print_entry(LegendEntries& entries, const char* title, const char* description)
{
    if (!entries.add(title, description)) return;
    out_printf("<dt>");
    html_text(title);
    out_printf("<dd>");
    html_text(description);
    out_printf("\n");
}

// Writes the entries of every field of a layout that the page shows, and of their parts.
void print_fields(LegendEntries& entries, const RecordLayout& layout)
{
    for (const Field& field : layout.fields) {
        if (!shown_field(field)) continue;
        print_entry(entries, field.title, field.description);
        for (const FieldPart& part : field.parts)
            print_entry(entries, part.title, part.description);
    }
}

}  // namespace

void print_legend(const Selection& selection)
{
    if (!selection.programs && !selection.drums) return;
    out_printf(
        "<details class=\"legend\" id=\"legend\">\n<summary>How to read the page</summary>\n");
    if (selection.programs)
        out_printf(
            "<p>A program's plots draw its envelopes as the file stores them, not in seconds: "
            "across, the stored times added up, the part held while a key is down drawn 50 "
            "wide; up, the stored levels, from -128 to 127 with 0 on the middle line. The "
            "filter and amplifier envelopes start from 0; the second oscillator's line is "
            "dashed.</p>\n<p>The settings stand in the blocks the report shows, numbered as it "
            "numbers them: blocks 3 and 5 are the second oscillator's, which only a double "
            "program has, and no block is numbered 6. A double program's two oscillators stand "
            "side by side. The grey column holds what the file stores where the value does not "
            "say it: the number behind a word, the byte of a setting made of bits, in "
            "hexadecimal.</p>\n");
    if (selection.drums)
        out_printf(
            "<p>A drum kit's table has a row for each of its 60 slots; its last column holds, "
            "in hexadecimal, the bytes of the entry that no setting reads, as the report shows "
            "them after its \"|\".</p>\n");
    out_printf("<dl>\n");
    LegendEntries entries;
    if (selection.programs) {
        print_fields(entries, program_record_layout);
        print_fields(entries, osc_block_layout);
    }
    if (selection.drums) print_fields(entries, drum_entry_layout);
    out_printf("</dl>\n</details>\n");
}

}  // namespace pcgdump
