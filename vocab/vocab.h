// The keyboard's vocabulary: routines that turn raw parameter codes into the labels the
// keyboard shows. Each routine answers either a constant label, valid for the whole run, or
// a pointer to a small static buffer of its own that its next call rewrites; use a result
// before calling the same routine again. Nothing here allocates, and no routine fails: every
// integer yields a text.
#pragma once

#include <cstdint>
#include <cstdio>

#include "out.h"

// The four characters every file of the keyboard begins with.
inline constexpr char pcg_magic[] = "KORG";

// ---- Note names and output pairs ------------------------------------------------------------
//
// A note number counts semitones, twelve to the octave; its pitch class is the remainder of a
// division by 12 truncated toward zero, so a negative number has a negative class, shown as "?".
// Pitch classes are C C# D D# E F F# G G# A A# H: sharps only, and class 11 is H.

// Answers the letter of the note's pitch class, or '?' for a negative class.
char note_letter(int note);

// Answers 1 when the note's pitch class is a black key (C#, D#, F#, G#, A#), else 0.
int is_sharp(int note);

// Answers the pitch-class name, such as "C#" or "H", in pitch_class_buf.
const char* pitch_class_name(int note);

// Answers the note name with its octave, note / 12 + octave_offset: (60, -1) gives "C4".
// Rewrites pitch_class_buf as well as note_buf.
const char* note_name(int note, int octave_offset);

// Answers the output-pair label "C=?  D=?" with the low four bits of each value as one
// character, the value plus '0' (so 10 to 15 show as : ; < = > ?). Without swap the first
// value goes after "C=", with swap after "D=".
const char* cd_pair_label(int first, int second, int swap);

// Answers the output-pair label of a packed byte: its high nibble and its low nibble, in that
// order, handed to cd_pair_label.
const char* cd_byte_label(int packed, int swap);

// ---- Parameter value labels -----------------------------------------------------------------

// Answers an oscillator's sound name; numbers the table does not know give "Multi???".
const char* sound_name(int sound_number);

// Answers a pan position: L15 to L01 for 0 to 14, "CNT" for 15, "PRG" for 31, "OFF" for 255,
// R01 and up (code - 15) above 15, "???" below 0.
const char* pan_label(int code);

// Answers a keyboard-tracking mode: "OFF", "LOW", "HIGH" or "ALL" from bits 0-1 of the mode
// byte, or from bits 4-5 when high is nonzero.
const char* kbd_track_mode_label(int mode, int high);

// Answers the sign of one envelope time's modulation from its pair of flag bits, bit s and bit
// s + 4 of the flag byte: '0' for neither, '+' for bit s, '-' for both, '?' for bit s + 4 alone.
char eg_time_sign(int flags, int segment);

// Answers "ON " (with its blank) for a nonzero flag, "OFF" for zero.
const char* on_off_label(int flag);

// Answers "SYNC" for a nonzero flag, "OFF " (with its blank) for zero.
const char* sync_label(int flag);

// Answers the modulation generator's waveform, or "WAVE???".
const char* mg_wave_label(int code);

// Answers the effect type's name, or "FX???".
const char* effect_name(int type);

// Answers the modulation source, or "MOD???".
const char* mod_source_label(int code);

// Answers a drum's EX code: "---" for 0, EX1 to EX6, "SLF" for 7, "???" otherwise.
const char* ex_code_label(int code);

// ---- Hexadecimal bytes ----------------------------------------------------------------------

// ---- Header checks and the header stamp -----------------------------------------------------
//
// The keyboard's other file kinds begin with the same magic as a PCG file, in headers of 32 or
// 16 bytes. Each check reads its header from the start of the file into the caller's buffer and
// compares only the four magic bytes; the buffer then holds whatever was read and the stream
// stands after it. No stream, a short header or another start answer 0.

// Answers 1 when the stream begins with a 32-byte header that starts with the magic.
int has_magic_32a(std::FILE* stream, std::uint8_t* header);

// Answers 1 when the stream begins with a 32-byte header that starts with the magic; an
// operation of its own beside has_magic_32a, with the same behaviour.
int has_magic_32b(std::FILE* stream, std::uint8_t* header);

// Answers 1 when the stream begins with a 16-byte header that starts with the magic.
int has_magic_16a(std::FILE* stream, std::uint8_t* header);

// Answers 1 when the stream begins with a 16-byte header that starts with the magic; an
// operation of its own beside has_magic_16a, with the same behaviour.
int has_magic_16b(std::FILE* stream, std::uint8_t* header);

inline constexpr int short_header_size = 16;

// Writes a fresh 16-byte header, 4B 4F 52 47 39 00 01 00 00 00 00 00 00 00 00 00, and nothing
// beyond it.
void stamp_short_header(std::uint8_t* header);

// ---- The new-song template ------------------------------------------------------------------
//
// A song area is a caller-owned byte buffer of song_area_size bytes:
//
//   offset  width      contents
//        0  10 x 296   ten songs, song k at 296 * k, each a new song
//     2960  100 x 2    the pair table, every entry 19 1
//     3160  271 x 2    the word table, every word 4668 (0x123C) little-endian
//
// A new song (song_record_size bytes) holds, among its defaults, the name "New Song  " at
// offset 53, the 28 bytes of new_song_defaults at offset 64 and sixteen 12-byte rows from
// offset 93. The routines write exactly the bytes of the buffer they are given.

inline constexpr int song_record_size = 296;
inline constexpr int song_count = 10;
inline constexpr int pair_entry_size = 2;
inline constexpr int pair_count = 100;
inline constexpr int pair_table_offset = song_count * song_record_size;       // 2960
inline constexpr int word_count = 271;
inline constexpr int word_table_offset = pair_table_offset + pair_count * 2;  // 3160
inline constexpr int song_area_size = word_table_offset + word_count * 2;     // 3702

// The defaults of song offsets 64 to 91, copied whole into every new song.
inline constexpr int new_song_defaults_size = 28;
extern const std::uint8_t new_song_defaults[new_song_defaults_size];

// Fills one song record with the defaults of a new, empty song; every byte is written.
void init_new_song(std::uint8_t* song);

// Fills one two-byte entry of the pair table: 19, then 1.
void init_pair_entry(std::uint8_t* entry);

// Fills a whole song area: ten new songs, the pair table and the word table.
void init_song_area(std::uint8_t* area);

// ---- Song and style labels ------------------------------------------------------------------
