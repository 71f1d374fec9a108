// The PCG file: its header and section directory, the records of its sections, and the
// process-wide state through which the listings reach the open file.
//
// A PCG file begins with an 88-byte header: the magic "KORG", then a directory of sections,
// each a signed 32-bit little-endian byte offset followed by a signed 32-bit byte size.
//
//   offset  width  field
//        0      4  magic "KORG", no terminator
//       24      8  names section      (10-byte program names)
//       40      8  drums section      (22-byte drum entries, 60 to a kit)
//       56      8  programs section   (164-byte program records)
//
// Every other header byte is left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "format/byte_order.h"
#include "vocab/vocab.h"

namespace pcgdump {

inline constexpr int pcg_header_size = 88;

// The file header, kept as the raw bytes read from the file.
struct PcgHeader {
    std::uint8_t bytes[pcg_header_size];
};

// One directory entry of the header.
struct PcgSection {
    std::int32_t offset;  // from the start of the file
    std::int32_t size;    // in bytes
};

// Header offsets of the three directory entries.
inline constexpr int names_entry = 24;
inline constexpr int drums_entry = 40;
inline constexpr int programs_entry = 56;

// Record sizes of the three sections.
inline constexpr int program_name_size = 10;

// ---- Drum entry ----------------------------------------------------------------------------
//
// The drum section is drum entries back to back, with no header or count of its own; sixty
// consecutive entries make one kit, the first kit numbered Dr7. Its fields are the rows of
// format/field_model.h.

inline constexpr int drum_entry_size = 22;
inline constexpr int drums_per_kit = 60;
inline constexpr int first_drum_kit = 7;  // the number in the first kit's label, Dr7

// ---- Program record --------------------------------------------------------------------------
//
// The programs section is an array of 164-byte records, one per program in program order: D11
// to D88, then the drum programs. Each record carries two 47-byte oscillator blocks, at record
// offsets 40 and 87. Fields are read in place: u8 is a byte as 0 to 255, s8 a byte as -128 to
// 127, and the 16-bit sound numbers are signed little-endian, read byte by byte wherever they
// stand. The fields are the rows of format/field_model.h.

inline constexpr int program_record_size = 164;
inline constexpr int osc_block_size = 47;

// Where the two oscillator blocks lie in the record.
inline constexpr int osc1_offset = 40;
inline constexpr int osc2_offset = 87;

// The directory's three sections in the file's order, 0 the names, 1 the drums, 2 the
// programs: where each one's entry lies in the header, and the size of one of its records.
inline constexpr int section_entries[3] = {names_entry, drums_entry, programs_entry};
inline constexpr int section_record_sizes[3] = {program_name_size, drum_entry_size,
                                                program_record_size};

// Reads the directory entry at one of the three entry offsets above.
constexpr PcgSection pcg_section(const PcgHeader& header, int entry)
{
    return PcgSection{le32s(header.bytes + entry), le32s(header.bytes + entry + 4)};
}

// Answers how many whole records a section holds: its size divided by the record size,
// truncated toward zero. A negative size gives a count of 0 or less, and nothing is listed.
constexpr std::int32_t section_count(PcgSection section, std::int32_t record_size)
{
    return section.size / record_size;
}

// Answers how many whole program records the file's header promises.
constexpr std::int32_t program_count(const PcgHeader& header)
{
    return section_count(pcg_section(header, programs_entry), program_record_size);
}

// Loads the 88-byte header from the start of the stream into header_buffer and answers 1
// when the file begins with the magic, 0 when it does not, is shorter than a header, or
// there is no stream.
int is_pcg_file(std::FILE* stream, PcgHeader* header_buffer);

// Moves the stream to a section's first byte. Answers false when the seek fails, as it does
// for a negative offset; an offset past the end of the file succeeds and reads nothing.
bool seek_section(std::FILE* stream, PcgSection section);

}  // namespace pcgdump
