// The page's sequence: the sections measured ahead from the file's size, then the head, the
// glance, the panels and the drum kits, each part a printer of the one section loop, which it
// runs over the sections it shows.
#include <cstdio>

#include "format/pcg_file.h"
#include "format/program_label.h"
#include "format/run_status.h"
#include "format/section_reader.h"
#include "html/html.h"
#include "html/html_text.h"
#include "html/page_parts.h"
#include "output/out.h"

namespace pcgdump {

// Measures each section once from the header and the file's size, before any record is read. That
// one PageSections then decides what the page promises: which programs get links, what counts as
// missing and which exit status is expected. The records are read later, as each part runs the
// section loop over a narrowed copy of the selection and hands page_block to it. The answers about
// completeness flow back to write_html, which joins them and lets the page's end compare the
// result with the expected status. The small print helpers give the parts the same anchors, names,
// numbers and closing sentences.
SectionBlock page_block;

namespace {

// Works out one section's state: how many of the records its listing reads lie in the file.
SectionState section_state(const char* title, const char* id, const char* records,
                           const char* record, int entry, std::int32_t record_size,
                           std::int32_t limit, const PcgFile& file, std::int64_t file_size,
                           bool shown)
{
    SectionState state{.title = title,
                       .id = id,
                       .records = records,
                       .record = record,
                       .section = pcg_section(file.header, entry),
                       .count = 0,
                       .wanted = 0,
                       .present = 0,
                       .reachable = false,
                       .shown = shown};
    // The limit cuts what the page wants, while count keeps the section's own number for the
    // wording: 100 names with a limit of 64 give count 100 and wanted 64.
    state.count = section_count(state.section, record_size);
    state.wanted = state.count < limit ? state.count : limit;
    state.reachable = file_size >= 0 && state.section.offset >= 0;
    // An offset at or past the file's end leaves present at 0, since the room would not be
    // positive. The division drops a record cut off by the end: room for 40 and a half records
    // gives 40. The cast cannot overflow, because room is then below wanted.
    if (state.wanted > 0 && state.reachable && state.section.offset < file_size) {
        const std::int64_t room = (file_size - state.section.offset) / record_size;
        state.present = room < state.wanted ? static_cast<std::int32_t>(room) : state.wanted;
    }
    return state;
}

}  // namespace

// The result points to the file and the selection instead of copying them, so both must outlive
// it.
PageSections measure_sections(const PcgFile& file, const Selection& selection)
{
    const std::int64_t size = pcg_file_size(file.stream);
    constexpr std::int32_t unlimited = INT32_MAX;
    // A chosen program the header's count does not cover sets this flag without stopping the page;
    // it reaches the exit status apart from completeness. Record numbers start at 0, so with 128
    // programs a chosen record 128 is missing and 127 is not.
    bool missing = false;
    for (int slot = 0; slot < program_label_count; ++slot)
        if (selection.by_label && selection.label_chosen[slot] &&
            !holds_label(slot, program_count(file.header)))
            missing = true;
    for (int i = 0; i < selection.record_chosen_count; ++i)
        if (selection.record_chosen[i] >= program_count(file.header)) missing = true;
    if (name_unmatched(selection)) missing = true;
    return PageSections{
        .file = &file,
        .file_size = size,
        .names =
            section_state("Program names", "names", "program names", "program name", names_entry,
                          program_name_size, normal_program_count, file, size, selection.names),
        .drums = section_state("Drum kits", "drums", "drum entries", "drum entry", drums_entry,
                               drum_entry_size, unlimited, file, size, selection.drums),
        .programs = section_state("Program data", "programs", "program records", "program record",
                                  programs_entry, program_record_size, unlimited, file, size,
                                  selection.programs),
        .selection = &selection,
        .program_missing = missing,
    };
}

int expected_status(const PageSections& sections)
{
    bool complete = true;
    // Sections the selection leaves out cannot spoil the status, however short they are.
    for (const SectionState* state : {&sections.names, &sections.drums, &sections.programs})
        if (state->shown && !state->complete()) complete = false;
    return run_status(complete, sections.program_missing);
}

namespace {

// Answers what the driver hears of one section the page measured.
SectionOutcome measured_outcome(const SectionState& state)
{
    SectionOutcome outcome;
    outcome.wanted = state.wanted > 0 ? state.wanted : 0;
    outcome.read = state.reachable ? state.present : 0;
    // A section that wants nothing counts as reached even where its offset cannot be used, as
    // there is nothing to read there.
    outcome.reached = state.wanted <= 0 || state.reachable;
    return outcome;
}

}  // namespace

// Can only narrow: a section the user did not choose stays off even when a part asks for it. The
// choice of single programs is copied along.
Selection part_selection(const Selection& selection, bool names, bool drums, bool programs)
{
    Selection part = selection;
    part.names = selection.names && names;
    part.drums = selection.drums && drums;
    part.programs = selection.programs && programs;
    return part;
}

// Goes by the measured count, because the glance writes its links before the panels are read.
bool has_panel(const PageSections& sections, const Selection& selection, std::int32_t index)
{
    return index < sections.programs.present && sections.programs.reachable &&
           shows_program(selection, index);
}

void print_program_anchor(std::int32_t index) { out_printf("program-%d", index); }

void print_name(const std::uint8_t* bytes, int length)
{
    // An empty name writes no span at all.
    if (length == 0) return;
    int blanks = 0;
    while (blanks < length && bytes[blanks] == ' ') ++blanks;
    // A span of blanks alone looks empty to a reader, whom its tooltip tells, and to an HTML
    // checker, which would drop it but for the break opportunity before the blanks.
    if (blanks == length)
        out_printf("<span class=\"name\" title=\"%d blank%s\"><wbr>", length,
                   length == 1 ? "" : "s");
    else
        out_printf("<span class=\"name\">");
    html_name(bytes, length);
    out_printf("</span>");
}

namespace {

// Prints a number in the format the rule chose, straight into the output buffer.
struct PrintNumber {
    // Being a template keeps each format's own type up to the call, instead of turning it into a
    // plain pointer.
    template <class Format, class Number>
    OUT_INLINE void operator()(const Format& format, Number number) const
    {
        out_printf(format, number);
    }
};

}  // namespace

// The record is the base the field's offset counts from, which for an oscillator's envelope fields
// is the start of that oscillator's block.
void print_field_number(const Field& field, const std::uint8_t* record)
{
    with_number_format(field, field_value(field, record), PrintNumber{});
}

namespace {

// Writes a number of a section's records with the word for them: "1 drum entry", "2 drum
// entries".
void print_records(const SectionState& state, std::int32_t count)
{
    out_printf("%d ", count);
    html_text(count == 1 ? state.record : state.records);
}

}  // namespace

// The order of the cases matters: a negative size is told before the plain empty case, and a
// shortfall before the remark on unlisted names. Held is the number the caller vouches for,
// measured or read.
void print_section_words(const SectionState& state, std::int32_t held)
{
    if (state.section.size < 0) {
        out_printf("The section's size, %d, is negative: it holds no ", state.section.size);
        html_text(state.records);
        out_printf(".");
    } else if (state.wanted <= 0) {
        out_printf("The section holds no ");
        html_text(state.records);
        out_printf(".");
    } else if (held < state.wanted) {
        out_printf("The file holds %d of its ", held);
        // Names the section's full count, not the wanted one: 40 held of 100 names reads "40 of
        // its 100 program names".
        print_records(state, state.count);
        out_printf(".");
    } else if (state.wanted < state.count) {
        // The names beyond the 64 normal programs are never listed.
        out_printf(
            "All %d names of the normal programs are here. The section has room for %d; "
            "names after the %dth are not listed.",
            held, state.count, held);
    } else if (held == 1) {
        out_printf("The file holds its one ");
        html_text(state.record);
        out_printf(".");
    } else {
        out_printf("The file holds all ");
        print_records(state, held);
        out_printf(".");
    }
}

void print_section_end(const SectionState& state, std::int32_t read, bool reached)
{
    out_printf("<p class=\"ended\" id=\"%s-end\">", state.id);
    if (!reached) {
        out_printf(
            "The file cannot be read at offset %d, where the section begins, so the page shows "
            "none of its ",
            state.section.offset);
        html_text(state.records);
        out_printf(".");
    } else {
        print_section_words(state, read);
        out_printf(" The rest are missing.");
    }
    out_printf("</p>\n");
}

// Closes the section element that the listing's printer opened, so it must run once after the last
// record, also for an empty or broken listing.
void print_listing_end(const SectionState& state, const SectionOutcome& outcome)
{
    if (state.wanted <= 0) {
        out_printf("<p>The file holds no ");
        html_text(state.records);
        out_printf(".</p>\n");
    }
    if (!complete(outcome)) print_section_end(state, outcome.read, outcome.reached);
    out_printf("</section>\n");
}

void print_page_end(const PageSections& sections, bool complete)
{
    const int status = run_status(complete, sections.program_missing);
    // Speaks up only when reading changed the status; a shortfall already foreseen from the size
    // adds no footer.
    if (status != expected_status(sections))
        out_printf(
            "<footer><p class=\"ended\">The file read otherwise than its size promised: "
            "the exit status is %d.</p></footer>\n",
            status);
    out_printf("</body>\n</html>\n");
}

bool write_html(const PcgFile& file, const Selection& selection, FileOutcome& outcome)
{
    const PageSections sections = measure_sections(file, selection);
    // The outcome keeps the measured numbers. A read that fails later shows in the returned answer
    // and the footer, not here.
    outcome = shown_outcome(selection);
    outcome.names = measured_outcome(sections.names);
    outcome.drums = measured_outcome(sections.drums);
    outcome.programs = measured_outcome(sections.programs);
    print_page_head(sections);
    bool complete = print_glance(sections, selection);
    const bool has_main = selection.programs || selection.drums;
    if (has_main)
        out_printf("<p class=\"top\"><a href=\"#glance\">Back to the programs</a></p>\n<main>\n");
    print_legend(selection);
    // The call stands before "&& complete" so that an earlier incomplete part does not skip the
    // printing of this one.
    if (selection.programs) complete = print_program_panels(sections, selection) && complete;
    if (selection.drums) complete = print_drum_kits(sections, selection) && complete;
    if (has_main) out_printf("</main>\n");
    print_page_end(sections, complete);
    return complete;
}

}  // namespace pcgdump
