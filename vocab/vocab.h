// The keyboard's vocabulary: routines that turn raw parameter codes into the labels the
// keyboard shows. Each routine answers either a constant label, valid for the whole run, or
// a pointer to a small static buffer of its own that its next call rewrites; use a result
// before calling the same routine again. Nothing here allocates, and no routine fails: every
// integer yields a text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Everything the library offers lives in the namespace pcgdump and is declared here; a shared
// build of the library hides everything else, and exports these declarations alone.
#pragma GCC visibility push(default)

namespace pcgdump {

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

// Prints count bytes as two upper-case hexadecimal digits and a blank each, for the settings
// the report shows without a label. Prints no line end; a count of 0 prints nothing.
void print_hex_bytes(const std::uint8_t* bytes, std::uint16_t count);

// ---- Header checks and the header stamp -----------------------------------------------------
//
// The keyboard's other file kinds begin with the same magic as a PCG file, in headers of 32 or
// 16 bytes. Each check reads its header from the start of the file into the caller's buffer and
// compares only the four magic bytes; the buffer then holds whatever was read and the stream
// stands after it. No stream, a short header or another start answer 0.

// Answers 1 when the stream begins with a header of length bytes that starts with the magic:
// the check that each of the four below makes at its own length, and a PCG file's at 88.
int has_magic(std::FILE* stream, std::uint8_t* header, std::size_t length);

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
inline constexpr int pair_table_offset = song_count * song_record_size;  // 2960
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
//
// Where a label shows a number from 0 to 7 as one digit, the digit is the character 49 + x,
// 1 for 0 up to 8 for 7; remainders truncate toward zero, so a negative code gives the
// characters from * (42) up to 1.

// Answers a track's source: "MUTE" when bit 2 is set, else "OFF", "INT", "EXT" or "BOTH" from
// bits 0-1.
const char* int_ext_mute_label(int code);

// Answers a time signature: 1/4 to 9/4 for 16 to 24, 1/8 to 16/8 for 32 to 47, 1/16 to 16/16
// for 48 to 63, "?/?" otherwise, in time_signature_buf.
const char* time_signature_label(int code);

// Answers "Low" when bit 7 is set, "High" when it is clear.
const char* low_high_label(int code);

// Answers a program's number in program_number_buf. With flags bit 7 set: A, B and C banks
// (A11 to A88 below 64, B11 to B88 for 64 to 127, C from 134) and Dr1 to Dr6 for 128 to 133.
// With it clear: D11 to D88, and Dr7, Dr8 for 64 and 65.
const char* program_number_label(int number, int flags);

// Answers a 16-bit program code in program_code_buf: its bank from bits 6, 8 and 9 (A, B, C,
// D, or Dr for the drum programs), then its group and place digits. The three bank values
// the keyboard does not use give "??" followed by the place digit.
const char* program_code_label(int code);

// Answers the program code whose low byte and high byte (bits 0-7 only) are given, through
// program_code_label; the sum is taken as a signed 16-bit code.
const char* program_bytes_label(int low, int high);

// Answers an accompaniment track: "DRUM", "PERC", "BASS", "ACC1" to "ACC3", or "Tr??".
const char* acc_track_label(int code);

// Answers a style number in style_buf: P11 to P68 for 0 to 47, U1 to U4 for 48 to 51, C1 to
// C4 for 52 to 55; any other code, negative ones included, gives the constant "style??".
const char* style_label(int code);

// Answers a keyboard mode: "SINGLE", "LAYER", "SPLIT", "M. DRUMS", or "???".
const char* keyboard_mode_label(int code);

// Prints count bytes read from the stream's current position in hexadecimal, sixteen to a
// line, each line behind the position of its first byte. Stops at the end of the stream; a
// last line of fewer than sixteen bytes gets no line end.
void dump_stream_hex(std::FILE* stream, std::uint16_t count);

// Answers a position in ticks, 96 to the unit, as units, a point and two digits of remaining
// ticks, in tick_buf; only the low 16 bits of the count are taken, as unsigned. From one the
// first unit is 1. 510, and 254 counted from zero, answer the constant "TIE".
const char* tick_label(int ticks, int from_one);

// Answers tick_label counting from 1.
const char* tick_label_from_one(int ticks);

// Answers tick_label counting from 0.
const char* tick_label_from_zero(int ticks);

// Answers a style element: "Var1" to "Var4", "Intro1", "Intro2", "Ending1", "Ending2",
// "Fill1", "Fill2", or "styelement???".
const char* style_element_label(int code);

// Answers a chord type, such as "M7" or "sus4", or "Chord???".
const char* chord_type_label(int code);

// Answers the tensions of flag bits 0 to 6, "b9 " "9 " "#9 " "11 " "#11 " "b13 " "13 " in
// that order, each ending in a blank, in tension_buf; no tension gives the empty text.
const char* tension_label(int flags);

// Answers a chord as root, chord type, tensions and bass, such as "C M7 9  /E", in chord_buf.
// Rewrites tension_buf and pitch_class_buf as well.
const char* chord_label(int type, int tensions, int bass, int root);

// Answers two digits in digit_pair_buf: the character 49 + code / 8 (low eight bits kept, not
// reduced modulo 8), then the digit of code mod 8; 0 gives 11, 63 gives 88, 64 gives 91.
const char* digit_pair_label(int code);

// Answers a chord-scan mode: "OFF", "LOWER", "UPPER", "FULL", or "scan???".
const char* scan_mode_label(int code);

// Answers a song track's name, such as "KBD TRACK" or "EXTRA TRACK 3", or "??? TRACK".
const char* track_name_label(int code);

// Answers the keyboard's operating mode, such as "SONG"; a code without a name answers its
// decimal text in mode_number_buf.
const char* mode_label(int code);

}  // namespace pcgdump

#pragma GCC visibility pop
