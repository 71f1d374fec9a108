// The pieces of the page, each in a file of its own, and what they share: the state of the
// file's three sections, worked out from the file's size before the page begins, so that its
// head can say which sections are whole.
#pragma once

#include <cstdint>

#include "format/field_model.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "format/section_reader.h"
#include "format/selection.h"

namespace pcgdump {

// One section of the file as the page shows it.
struct SectionState {
    const char* title;     // "Program names", as the page names the section
    const char* id;        // its anchors begin with this: "names-end"
    const char* records;   // what its records are called: "program names"
    const char* record;    // and one of them: "program name"
    PcgSection section;    // from the header's directory
    std::int32_t count;    // the records its size makes room for
    std::int32_t wanted;   // those its listing reads: the count, but at most 64 names
    std::int32_t present;  // of those, the ones that lie wholly inside the file
    bool reachable;        // the listing can seek to it: a known size, an offset of 0 or more
    bool shown;            // the selection chose its listing

    // Answers whether the listing can read every record it means to.
    [[nodiscard]] bool complete() const { return wanted <= 0 || (reachable && present == wanted); }
};

// The three sections and the file's size, which the page reads ahead.
struct PageSections {
    const PcgFile* file;     // the file the page shows
    std::int64_t file_size;  // -1 when the stream cannot tell it
    SectionState names;
    SectionState drums;
    SectionState programs;
    const Selection* selection;  // what the run chose, for the programs asked for
    bool program_missing;        // a program asked for by its label is in no record
};

// Works out the sections of an open file from its header and its size.
PageSections measure_sections(const PcgFile& file, const Selection& selection);

// Answers the exit status the run answers, as the file's size promises and the programs asked
// for make it.
int expected_status(const PageSections& sections);

// Answers the selection narrowed to the listings that one part of the page reads: each of the
// three as the run chose it where the part reads it, none where it does not.
Selection part_selection(const Selection& selection, bool names, bool drums, bool programs);

// Answers whether the page has a panel for the program at this index.
bool has_panel(const PageSections& sections, const Selection& selection, std::int32_t index);

// Writes the anchor name of a program's panel, "program-N" with the program's index.
void print_program_anchor(std::int32_t index);

// Writes a name from the file as a span of its own, or nothing for an empty one; a name of
// blanks alone says so in its tooltip.
void print_name(const std::uint8_t* bytes, int length);

// Writes a field's number as the report writes a number of its type.
void print_field_number(const Field& field, const std::uint8_t* record);

// The block every part reads its sections into through the one section loop, one part after
// another.
extern SectionBlock page_block;

// ---- The parts, in page order -----------------------------------------------------------------

// The document's start and the head: the path, the sections and the status.
void print_page_head(const PageSections& sections);

// The programs at a glance: the names grid, the drum programs, the drum kits. Answers false
// when the chosen name listing ended early.
bool print_glance(const PageSections& sections, const Selection& selection);

// The legend: how to read the panels and the drum tables, and what each of their settings is.
void print_legend(const Selection& selection);

// A panel for every chosen program; answers false when the program data ended early.
bool print_program_panels(const PageSections& sections, const Selection& selection);

// One program's panel: its heading, its links to its kit and back to the glance, its plots, its
// settings block by block.
void print_program_panel(const PageSections& sections, std::int32_t index,
                         const std::uint8_t* record);

// The pitch, filter and amplifier envelopes of one program.
void print_envelope_plots(const std::uint8_t* record, ProgramKind kind);

// Answers whether a field is one of the times and levels that the plots draw and their captions
// say in words.
bool plotted_field(const Field& field);

// A table for every drum kit; answers false when the drum kits ended early.
bool print_drum_kits(const PageSections& sections, const Selection& selection);

// Writes, as a sentence, how much of a section the file holds when held of its records lie in
// it: "The file holds 40 of its 66 program records."
void print_section_words(const SectionState& state, std::int32_t held);

// Says where a listing ended early, under the anchor the head links to: after read records
// of the listing's wanted, or unreachable.
void print_section_end(const SectionState& state, std::int32_t read, bool reached);

// Closes the section of a listing that the page shows in full (the panels, the drum tables),
// saying so where the section holds no records and where the listing ended early.
void print_listing_end(const SectionState& state, const SectionOutcome& outcome);

// The document's end; says so when the reads ended otherwise than the file's size promised.
void print_page_end(const PageSections& sections, bool complete);

}  // namespace pcgdump
