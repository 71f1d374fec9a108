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
//
// The drum section is drum entries back to back, with no header or count of its own; sixty
// consecutive entries make one kit, the first kit numbered Dr7.
//
//   byte   field            holds
//    0-1   sound_plus_one   the sound number plus one, little-endian; 0 for no sound
//      2   key              note number
//      3   pan, ex_code     pan in bits 0-4, EX code in bits 5-7
//    4-5   byte4, byte5     not interpreted
//      6   level_offset     signed
//      7   byte7            not interpreted
//      8   d_value          signed
//      9   cd_pair          C in bits 4-7, D in bits 0-3
//  10-21   bytes10_21       not interpreted

inline constexpr int drum_entry_size = 22;
inline constexpr int drums_per_kit = 60;
inline constexpr int first_drum_kit = 7;  // the number in the first kit's label, Dr7

// One drum entry, kept as the raw bytes read from the file.
struct DrumEntry {
    std::uint8_t bytes[drum_entry_size];
};

// Offsets of the bytes that are shown only in hexadecimal.
inline constexpr int drum_byte4 = 4;        // byte4 and byte5
inline constexpr int drum_byte7 = 7;        // byte7
inline constexpr int drum_bytes10_21 = 10;  // twelve bytes

// Answers the sound number plus one; 0 means the drum has no sound.
constexpr std::uint16_t sound_plus_one(const DrumEntry& e) { return le16(e.bytes + 0); }

// Answers the note the drum sits on, twelve to the octave.
constexpr std::uint8_t key(const DrumEntry& e) { return u8(e.bytes + 2); }

// Answers the 5-bit pan code, the low bits of byte 3.
constexpr int pan(const DrumEntry& e) { return e.bytes[3] & 31; }

// Answers the 3-bit EX code, the high bits of byte 3.
constexpr int ex_code(const DrumEntry& e) { return (e.bytes[3] >> 5) & 7; }

// Answers the level offset, a two's-complement byte.
constexpr std::int8_t level_offset(const DrumEntry& e) { return s8(e.bytes + 6); }

// Answers the value labelled D, a two's-complement byte.
constexpr std::int8_t d_value(const DrumEntry& e) { return s8(e.bytes + 8); }

// Answers the packed output pair; unlike an oscillator's, C is the high nibble here.
constexpr std::uint8_t cd_pair(const DrumEntry& e) { return u8(e.bytes + 9); }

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
