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
//
// The programs section is an array of 164-byte records, one per program in program order: D11
// to D88, then the drum programs. Each record carries two 47-byte oscillator blocks, at record
// offsets 40 and 87. Fields are read in place: u8 is a byte as 0 to 255, s8 a byte as -128 to
// 127, and the 16-bit sound numbers are signed little-endian, read byte by byte wherever they
// stand. Bytes without an accessor below are not interpreted.

inline constexpr int program_record_size = 164;
inline constexpr int osc_block_size = 47;

// One oscillator's filter, amplifier, level, output and pan settings, as the raw bytes.
struct OscBlock {
    std::uint8_t bytes[osc_block_size];
};

// One program, as the raw bytes; the two oscillator blocks are parts of it, so that a block
// printer can be handed the address of either.
struct ProgramRecord {
    std::uint8_t head[40];  // bytes 0-39: name, voice, oscillator envelope, modulation
    OscBlock osc1;          // bytes 40-86
    OscBlock osc2;          // bytes 87-133, read for double-oscillator programs only
    std::uint8_t tail[30];  // bytes 134-163: the effects
};
static_assert(sizeof(ProgramRecord) == program_record_size);
static_assert(offsetof(ProgramRecord, osc1) == 40 && offsetof(ProgramRecord, osc2) == 87);

// Answers the address of the record byte at an offset from the record's start. The record is
// its bytes, and viewing an object as bytes is the cast the language allows for it.
inline const std::uint8_t* record_at(const ProgramRecord& r, int offset)
{
    return reinterpret_cast<const std::uint8_t*>(&r) + offset;  // NOLINT(*-reinterpret-cast)
}

// ProgramRecord fields, in record order.

// Not terminated: at most ten 8-bit characters, a NUL ends it early.
inline const char* name(const ProgramRecord& r)
{
    return reinterpret_cast<const char*>(record_at(r, 0));  // NOLINT(*-reinterpret-cast)
}
// 0: one oscillator ("Single"); anything else: two ("Double"). Not consulted for drums.
inline std::uint8_t osc_mode(const ProgramRecord& r) { return u8(record_at(r, 10)); }
// Bit 0: 1 monophonic, 0 polyphonic. Bit 1: hold, 1 on.
inline std::uint8_t voice_flags(const ProgramRecord& r) { return u8(record_at(r, 11)); }
// Oscillator 1's sound number.
inline std::int16_t osc1_sound(const ProgramRecord& r) { return le16s(record_at(r, 12)); }
// Oscillator 2's sound number, at an odd offset.
inline std::int16_t osc2_sound(const ProgramRecord& r) { return le16s(record_at(r, 15)); }
// "Intvl" of a double-oscillator program.
inline std::int8_t interval(const ProgramRecord& r) { return s8(record_at(r, 18)); }
// "Detune" of a double-oscillator program.
inline std::int8_t detune(const ProgramRecord& r) { return s8(record_at(r, 19)); }
// "Delay" of a double-oscillator program.
inline std::uint8_t delay(const ProgramRecord& r) { return u8(record_at(r, 20)); }
// The oscillator envelope: level "S".
inline std::int8_t osc_eg_s(const ProgramRecord& r) { return s8(record_at(r, 21)); }
// Time "AT".
inline std::uint8_t osc_eg_at(const ProgramRecord& r) { return u8(record_at(r, 22)); }
// Level "A".
inline std::int8_t osc_eg_a(const ProgramRecord& r) { return s8(record_at(r, 23)); }
// Time "DT".
inline std::uint8_t osc_eg_dt(const ProgramRecord& r) { return u8(record_at(r, 24)); }
// Time "RT".
inline std::uint8_t osc_eg_rt(const ProgramRecord& r) { return u8(record_at(r, 25)); }
// Level "R".
inline std::int8_t osc_eg_r(const ProgramRecord& r) { return s8(record_at(r, 26)); }
// Value "T", stored before "L" but printed after it.
inline std::int8_t osc_eg_t(const ProgramRecord& r) { return s8(record_at(r, 27)); }
// Value "L".
inline std::int8_t osc_eg_l(const ProgramRecord& r) { return s8(record_at(r, 28)); }
// Bits 0-4: the modulation generator's wave code; bit 5: "OSC" on; bit 7: "SYNC" on.
inline std::uint8_t mg_flags(const ProgramRecord& r) { return u8(record_at(r, 29)); }
// The modulation generator's "Freq".
inline std::uint8_t mg_freq(const ProgramRecord& r) { return u8(record_at(r, 30)); }
// Its delay, "DL".
inline std::uint8_t mg_delay(const ProgramRecord& r) { return u8(record_at(r, 31)); }
// Its intensity, "I:".
inline std::uint8_t mg_intensity(const ProgramRecord& r) { return u8(record_at(r, 32)); }
// Pitch bend by aftertouch.
inline std::int8_t bend_aftertouch(const ProgramRecord& r) { return s8(record_at(r, 33)); }
// Cutoff by aftertouch.
inline std::int8_t cutoff_aftertouch(const ProgramRecord& r) { return s8(record_at(r, 34)); }
// The modulation generator's "AT".
inline std::uint8_t mg_at(const ProgramRecord& r) { return u8(record_at(r, 35)); }
// Level by aftertouch.
inline std::int8_t level_aftertouch(const ProgramRecord& r) { return s8(record_at(r, 36)); }
// Pitch bend by joystick.
inline std::int8_t bend_joystick(const ProgramRecord& r) { return s8(record_at(r, 37)); }
// Cutoff by joystick.
inline std::int8_t cutoff_joystick(const ProgramRecord& r) { return s8(record_at(r, 38)); }
// The modulation generator's "JS". Bytes 40-133 are osc1 and osc2.
inline std::uint8_t mg_js(const ProgramRecord& r) { return u8(record_at(r, 39)); }
// Effect 1's type code.
inline std::uint8_t fx1_type(const ProgramRecord& r) { return u8(record_at(r, 135)); }
// Effect 2's type code.
inline std::uint8_t fx2_type(const ProgramRecord& r) { return u8(record_at(r, 136)); }
// Effect 1 is on when bit 0 or 1 is set, effect 2 when bit 2 or 3 is.
inline std::uint8_t fx_switches(const ProgramRecord& r) { return u8(record_at(r, 143)); }
// Effect 1's modulation source code, "Mod:".
inline std::uint8_t fx1_mod_source(const ProgramRecord& r) { return u8(record_at(r, 152)); }
// Effect 1's modulation intensity, "I:".
inline std::int8_t fx1_mod_intensity(const ProgramRecord& r) { return s8(record_at(r, 153)); }
// Effect 2's modulation source code.
inline std::uint8_t fx2_mod_source(const ProgramRecord& r) { return u8(record_at(r, 162)); }
// Effect 2's modulation intensity.
inline std::int8_t fx2_mod_intensity(const ProgramRecord& r) { return s8(record_at(r, 163)); }

// OscBlock fields, in block order; block offset b of osc2 is record offset 87 + b.

// The oscillator's pitch-envelope intensity, "PEG".
constexpr std::int8_t peg(const OscBlock& b) { return s8(b.bytes + 5); }
// Filter cutoff.
constexpr std::uint8_t vdf_cutoff(const OscBlock& b) { return u8(b.bytes + 10); }
// Filter keyboard tracking: its key, a note number.
constexpr std::uint8_t vdf_kbd_key(const OscBlock& b) { return u8(b.bytes + 11); }
// Its amount.
constexpr std::int8_t vdf_kbd_amount(const OscBlock& b) { return s8(b.bytes + 12); }
// Filter envelope intensity.
constexpr std::uint8_t vdf_eg_intensity(const OscBlock& b) { return u8(b.bytes + 13); }
// Filter keyboard-tracking time.
constexpr std::uint8_t vdf_kbd_time(const OscBlock& b) { return u8(b.bytes + 14); }
// Filter velocity sensitivity: its time.
constexpr std::uint8_t vdf_vel_time(const OscBlock& b) { return u8(b.bytes + 15); }
// Its amount.
constexpr std::int8_t vdf_vel_amount(const OscBlock& b) { return s8(b.bytes + 16); }
// The filter envelope: time "AT".
constexpr std::uint8_t vdf_eg_at(const OscBlock& b) { return u8(b.bytes + 17); }
// Level "A".
constexpr std::int8_t vdf_eg_a(const OscBlock& b) { return s8(b.bytes + 18); }
// Time "DT".
constexpr std::uint8_t vdf_eg_dt(const OscBlock& b) { return u8(b.bytes + 19); }
// Level "B".
constexpr std::int8_t vdf_eg_b(const OscBlock& b) { return s8(b.bytes + 20); }
// Time "ST".
constexpr std::uint8_t vdf_eg_st(const OscBlock& b) { return u8(b.bytes + 21); }
// Level "S".
constexpr std::int8_t vdf_eg_s(const OscBlock& b) { return s8(b.bytes + 22); }
// Time "RT".
constexpr std::uint8_t vdf_eg_rt(const OscBlock& b) { return u8(b.bytes + 23); }
// Level "R".
constexpr std::int8_t vdf_eg_r(const OscBlock& b) { return s8(b.bytes + 24); }
// The oscillator's level.
constexpr std::uint8_t level(const OscBlock& b) { return u8(b.bytes + 25); }
// Amplifier keyboard tracking: its key, a note number.
constexpr std::uint8_t vda_kbd_key(const OscBlock& b) { return u8(b.bytes + 26); }
// Its amount.
constexpr std::int8_t vda_kbd_amount(const OscBlock& b) { return s8(b.bytes + 27); }
// Amplifier velocity-sensitivity amount.
constexpr std::int8_t vda_vel_amount(const OscBlock& b) { return s8(b.bytes + 28); }
// Amplifier keyboard-tracking time.
constexpr std::uint8_t vda_kbd_time(const OscBlock& b) { return u8(b.bytes + 29); }
// Amplifier velocity-sensitivity time.
constexpr std::uint8_t vda_vel_time(const OscBlock& b) { return u8(b.bytes + 30); }
// The amplifier envelope: time "AT".
constexpr std::uint8_t vda_eg_at(const OscBlock& b) { return u8(b.bytes + 31); }
// Level "A".
constexpr std::int8_t vda_eg_a(const OscBlock& b) { return s8(b.bytes + 32); }
// Time "DT".
constexpr std::uint8_t vda_eg_dt(const OscBlock& b) { return u8(b.bytes + 33); }
// Level "B".
constexpr std::int8_t vda_eg_b(const OscBlock& b) { return s8(b.bytes + 34); }
// Time "ST".
constexpr std::uint8_t vda_eg_st(const OscBlock& b) { return u8(b.bytes + 35); }
// Level "S".
constexpr std::int8_t vda_eg_s(const OscBlock& b) { return s8(b.bytes + 36); }
// Time "RT"; the amplifier envelope has no "R" level.
constexpr std::uint8_t vda_eg_rt(const OscBlock& b) { return u8(b.bytes + 37); }
// Signs of the filter keyboard-tracking time modulation: bits s and s + 4 for
// the envelope times s = 0 AT, 1 DT, 2 ST, 3 RT.
constexpr std::uint8_t vdf_kbd_time_signs(const OscBlock& b) { return u8(b.bytes + 38); }
// Signs of the filter velocity-sensitivity time modulation.
constexpr std::uint8_t vdf_vel_time_signs(const OscBlock& b) { return u8(b.bytes + 39); }
// Signs of the amplifier keyboard-tracking time modulation.
constexpr std::uint8_t vda_kbd_time_signs(const OscBlock& b) { return u8(b.bytes + 40); }
// Signs of the amplifier velocity-sensitivity time modulation.
constexpr std::uint8_t vda_vel_time_signs(const OscBlock& b) { return u8(b.bytes + 41); }
// The output pair: bits 0-3 the value after "C=", bits 4-7 the one after "D=".
constexpr std::uint8_t outputs(const OscBlock& b) { return u8(b.bytes + 42); }
// Filter color.
constexpr std::uint8_t vdf_color(const OscBlock& b) { return u8(b.bytes + 43); }
// Filter velocity-sensitivity color.
constexpr std::int8_t vdf_vel_color(const OscBlock& b) { return s8(b.bytes + 44); }
// Bits 0-1: the filter's keyboard-tracking mode; bits 4-5: the amplifier's.
constexpr std::uint8_t kbd_track_modes(const OscBlock& b) { return u8(b.bytes + 45); }
// The oscillator's pan position.
constexpr std::uint8_t pan(const OscBlock& b) { return u8(b.bytes + 46); }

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
