// The report's listings and the block printers of the program-data listing. The report is a
// printer of the one section loop (format/section_printer.h): each listing's title as its
// section begins, then one record after another as the loop reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "format/field_model.h"
#include "format/model_read.h"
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

// Answers the title of a listing, as the model's header row of its section's size has it
// ("PROGRAM NAMES"), its length worked out while compiling.
template <FieldName size_field>
OUT_INLINE OutString listing_title()
{
    constexpr const char* title = model_field(header_layout, size_field.field()).report_label;
    constexpr std::size_t length = std::char_traits<char>::length(title);
    return OutString{title, length};
}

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
// controller block, and the effect block. Each line names the model's fields it prints
// (format/model_read.h); each heading prints the model's title of its block.

// Prints the program data's title, which counts every record of the section, the drum programs
// (index 64 and on) among them.
void print_programs_title(const FormSection& section);

// Prints the blocks of the program record at this index.
void print_program(std::int32_t index, const std::uint8_t* bytes);

// What each block's heading shows of a program record: its name and its number. Both are
// labels: the name lies at the start of the record, the number in its buffer.
struct ProgramHeading {
    OutLabel name;
    OutLabel label;
};

// Answers the heading texts of the record at this index, worked out once for all the record's
// blocks; the name stays in the record, the number in program_label's buffer.
ProgramHeading program_heading(const std::uint8_t* record, std::int32_t index);

// Prints the filter settings of the oscillator block at this place of a program record; the
// place chooses the octave shown for the tracking key.
void print_filter_block(const std::uint8_t* block, FieldPlace place);

// Prints the amplifier settings of the oscillator block at this place.
void print_amp_block(const std::uint8_t* block, FieldPlace place);

// Prints the filter modulation generator and the controller settings of a program record.
void print_mg_block(const std::uint8_t* record);

// Prints the two effects of a program record.
void print_effect_block(const std::uint8_t* record);

// The report's form writer: prints the title and the listings the selection chooses, each as
// the full report prints it, for an open file whose header has passed the check. Keeps each
// printed listing's outcome in outcome and answers whether every one is complete.
bool write_report(const PcgFile& file, const Selection& selection, FileOutcome& outcome);

// Prints the report as write_report does, with a title that names no path ("KORG PCG file"):
// git's textconv hands the tool a temporary file of its own for one side of a change.
bool write_report_untitled(const PcgFile& file, const Selection& selection, FileOutcome& outcome);

}  // namespace pcgdump
