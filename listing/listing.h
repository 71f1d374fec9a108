// The report's listings and the block printers of the program-data listing. The report is a
// printer of the one section loop (format/section_printer.h): each listing's title as its
// section begins, then one record after another as the loop reads them.
#pragma once

#include <cstdint>

#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "format/program_label.h"
#include "format/section_printer.h"
#include "format/section_reader.h"
#include "format/selection.h"
#include "output/out.h"

namespace pcgdump {

// Answers program_label's text with its length, three characters always.
inline OutLabel program_label_text(std::int32_t index) { return OutLabel{program_label(index), 3}; }

// ---- The program names ----------------------------------------------------------------------

// Prints the names' title, which counts every name record of the section.
void print_names_title(const FormSection& section);

// Prints the name record at this index behind its program number, four to a line; the report
// names the 64 normal programs alone.
void print_name(std::int32_t index, const std::uint8_t* record);

// ---- The drum kits ---------------------------------------------------------------------------

// Prints the kits' title; a BEL follows it when the section's byte size is not a multiple of 60.
void print_drums_title(const FormSection& section);

// Prints a kit's heading, once its first entry has been read.
void print_kit_heading(std::int32_t kit);

// Prints the line of the drum entry at this slot of its kit.
void print_drum_entry(std::int32_t slot, const std::uint8_t* bytes);

// ---- The program data and its blocks ---------------------------------------------------------
//
// Each program's record is printed as headed blocks: the oscillator section, the filter
// ("VDF") and amplifier ("VDA") blocks of one oscillator or both, the filter modulation and
// controller block, and the effect block.

struct OscBlock;

// Prints the program data's title, which counts every record of the section, the drum programs
// (index 64 and on) among them.
void print_programs_title(const FormSection& section);

// Prints the blocks of the program record at this index.
void print_program(std::int32_t index, const std::uint8_t* bytes);

// What each block's heading shows of a program record: its name and its number.
// Both are labels: the name lies at the start of the record, the number in its buffer.
struct ProgramHeading {
    OutLabel name;
    OutLabel label;
};

// Answers the heading texts of the record at this index, worked out once for all the record's
// blocks; the name stays in the record, the number in program_label's buffer.
ProgramHeading program_heading(const ProgramRecord& record, std::int32_t index);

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

// Prints the filter modulation generator and the controller settings of a program record.
void print_mg_block(const ProgramRecord& record);

// Prints the two effects of a program record.
void print_effect_block(const ProgramRecord& record);

// The report's form writer: prints the title and the listings the selection chooses, each as
// the full report prints it, for an open file whose header has passed the check. Keeps each
// printed listing's outcome in outcome and answers whether every one is complete.
bool write_report(const PcgFile& file, const Selection& selection, FileOutcome& outcome);

// Prints the report as write_report does, with a title that names no path ("KORG PCG file"):
// git's textconv hands the tool a temporary file of its own for one side of a change.
bool write_report_untitled(const PcgFile& file, const Selection& selection, FileOutcome& outcome);

}  // namespace pcgdump
