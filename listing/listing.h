// The report's listings and the block printers of the program-data listing. Each listing
// seeks to its own section, prints its title and then one record after another, reading
// through the one section reader; it answers the reader's outcome, which says whether a failed
// seek or a short read ended it early.
#pragma once

#include <cstdint>

#include "format/program_label.h"
#include "format/section_reader.h"
#include "format/selection.h"
#include "output/out.h"

namespace pcgdump {

// Answers program_label's text with its length, three characters always.
inline OutLabel program_label_text(std::int32_t index) { return OutLabel{program_label(index), 3}; }

// The program names, four to a line, each behind its program number; at most 64.
SectionOutcome list_program_names();

// ---- The drum kits ---------------------------------------------------------------------------

// Every drum entry, one line each, under a heading for each kit of 60; a BEL follows the title
// when the section's byte size is not a multiple of 60.
SectionOutcome list_drum_kits();

// ---- The program data and its blocks ---------------------------------------------------------
//
// Each program's record is read into program_record and printed as headed blocks: the
// oscillator section, the filter ("VDF") and amplifier ("VDA") blocks of one oscillator or
// both, the filter modulation and controller block, and the effect block.

struct OscBlock;

// Every record of the programs section, however many it holds, the drum programs (index 64
// and on) among them. Each record is read, but only those the selection shows are printed, so
// that the listing ends early exactly where the full one does.
SectionOutcome list_program_data(const pcgdump::Selection& selection);

// What each block's heading shows of the record in program_record: its name and its number.
// Both are labels: the name lies at the start of the record, the number in its buffer.
struct ProgramHeading {
    OutLabel name;
    OutLabel label;
};

// Answers the heading texts of the record in program_record at this index, worked out once for
// all the record's blocks; the name stays in the record, the number in program_label's buffer.
ProgramHeading program_heading(std::int32_t index);

// Prints an empty line and a block's heading line, which names the program and its number, so
// that every block says whose it is. Inline, so that each title's length is a constant where
// it is printed.
template <std::size_t N>
OUT_INLINE void print_program_heading(const ProgramHeading& heading, const char (&title)[N])
{
    // The precision keeps the unterminated name to its ten bytes.
    out_printf("\nPROG %10.10s %s %s\n", heading.name, heading.label, OutString{title, N - 1});
}

// Prints an oscillator's filter settings; octave_offset shifts the octave shown for the
// tracking key, which differs from block to block.
void print_filter_block(const OscBlock* block, int octave_offset);

// Prints an oscillator's amplifier settings; octave_offset as for the filter block.
void print_amp_block(const OscBlock* block, int octave_offset);

// Prints the filter modulation generator and the controller settings of the record in
// program_record.
void print_mg_block();

// Prints the two effects of the record in program_record.
void print_effect_block();

// The report's form writer: prints the title and the listings the selection chooses, each as
// the full report prints it, for the file in pcg_stream whose header has passed the check.
// Keeps each printed listing's outcome in outcome and answers whether every one is complete.
bool write_report(const Selection& selection, FileOutcome& outcome);

// The block the listings read their sections into, one listing after another.
extern SectionBlock section_block;

}  // namespace pcgdump
