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

#include <cstdint>
#include <cstdio>

#include "format/byte_order.h"
#include "vocab/vocab.h"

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

// ---- Program record --------------------------------------------------------------------------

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

// The run's file: the stream open for binary reading (or none) and its header.
extern std::FILE* pcg_stream;
extern PcgHeader pcg_header;

// Loads the 88-byte header from the start of the stream into header_buffer and answers 1
// when the file begins with the magic, 0 when it does not, is shorter than a header, or
// there is no stream.
int is_pcg_file(std::FILE* stream, PcgHeader* header_buffer);

// Reads the next 10-byte program name into name_buffer (11 bytes) and terminates it.
// Answers 1, or 0 on a short read.
int read_program_name(std::FILE* stream, char* name_buffer);

// Moves the stream to a section's first byte. Answers false when the seek fails, as it does
// for a negative offset; an offset past the end of the file succeeds and reads nothing.
bool seek_section(std::FILE* stream, PcgSection section);
