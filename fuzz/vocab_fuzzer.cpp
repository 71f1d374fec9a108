// Runs every routine of the label library on codes taken from the input, and the routines
// that read a stream or fill a buffer on the input itself.
//
// The input is read twice. As codes: one little-endian 32-bit word after another, the bytes
// past the end reading as 0, each word tried as it stands, as a signed 16-bit code and as a
// byte. As a file: the stream that the header checks and dump_stream_hex read, and the bytes
// that print_hex_bytes prints. Every answered text must end within 64 bytes, which catches a
// label left without its terminator; the stream and buffer routines must do what they promise.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

// No label comes near this; a text that does not end before it has lost its terminator.
constexpr std::size_t text_bound = 64;

// The input read as codes.
struct Codes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t next;  // the offset of the next word
};

// Answers the next word of the input; bytes past its end read as 0.
int take(Codes& codes)
{
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i, ++codes.next)
        if (codes.next < codes.size)
            word |= static_cast<std::uint32_t>(codes.data[codes.next]) << (8 * i);
    return static_cast<int>(word);
}

// The forms each code is tried in: as it stands, as a signed 16-bit code, as a byte.
constexpr int form_count = 3;

// Answers a code in one of its forms.
int form_of(int code, int form)
{
    if (form == 1) return static_cast<std::int16_t>(code);
    if (form == 2) return code & 0xFF;
    return code;
}

// Checks that a label is a text that ends within the bound.
void check_text(const char* text, const char* routine)
{
    fuzz_check(text != nullptr && strnlen(text, text_bound) < text_bound, routine,
               "answers a text that ends within 64 bytes");
}

// Checks that a character is one of the allowed ones.
void check_char(char c, const char* allowed, const char* routine)
{
    fuzz_check(c != '\0' && std::strchr(allowed, c) != nullptr, routine,
               "answers one of its characters");
}

// The song area that init_song_area makes from a buffer of zeros, made at start-up.
std::uint8_t reference_area[song_area_size];

// Runs the note-name and output-pair routines on one form of the codes.
void run_note_labels(int note, int offset, int a, int b, int swap)
{
    check_char(note_letter(note), "CDEFGAH?", "note_letter");
    const int sharp = is_sharp(note);
    fuzz_check(sharp == 0 || sharp == 1, "is_sharp", "answers 0 or 1");
    check_text(pitch_class_name(note), "pitch_class_name");
    check_text(note_name(note, offset), "note_name");
    check_text(cd_pair_label(a, b, swap), "cd_pair_label");
    check_text(cd_byte_label(a, swap), "cd_byte_label");
}

// Runs the parameter value labels on one form of the codes.
void run_parameter_labels(int code, int second)
{
    check_text(sound_name(code), "sound_name");
    check_text(pan_label(code), "pan_label");
    check_text(kbd_track_mode_label(code, second), "kbd_track_mode_label");
    check_char(eg_time_sign(code, second), "0+-?", "eg_time_sign");
    check_text(on_off_label(code), "on_off_label");
    check_text(sync_label(code), "sync_label");
    check_text(mg_wave_label(code), "mg_wave_label");
    check_text(effect_name(code), "effect_name");
    check_text(mod_source_label(code), "mod_source_label");
    check_text(ex_code_label(code), "ex_code_label");
}

// Runs the song and style labels on one form of the codes.
void run_song_labels(int code, int second, int third, int fourth)
{
    check_text(int_ext_mute_label(code), "int_ext_mute_label");
    check_text(time_signature_label(code), "time_signature_label");
    check_text(low_high_label(code), "low_high_label");
    check_text(program_number_label(code, second), "program_number_label");
    check_text(program_code_label(code), "program_code_label");
    check_text(program_bytes_label(code, second), "program_bytes_label");
    check_text(acc_track_label(code), "acc_track_label");
    check_text(style_label(code), "style_label");
    check_text(keyboard_mode_label(code), "keyboard_mode_label");
    check_text(tick_label(code, second), "tick_label");
    check_text(tick_label_from_one(code), "tick_label_from_one");
    check_text(tick_label_from_zero(code), "tick_label_from_zero");
    check_text(style_element_label(code), "style_element_label");
    check_text(chord_type_label(code), "chord_type_label");
    check_text(tension_label(code), "tension_label");
    check_text(chord_label(code, second, third, fourth), "chord_label");
    check_text(digit_pair_label(code), "digit_pair_label");
    check_text(scan_mode_label(code), "scan_mode_label");
    check_text(track_name_label(code), "track_name_label");
    check_text(mode_label(code), "mode_label");
}

// A header check of the library and the length of the header it reads.
struct HeaderCheck {
    int (*check)(std::FILE*, std::uint8_t*);
    std::size_t length;
    const char* routine;
};

constexpr HeaderCheck header_checks[] = {
    {has_magic_32a, 32, "has_magic_32a"},
    {has_magic_32b, 32, "has_magic_32b"},
    {has_magic_16a, 16, "has_magic_16a"},
    {has_magic_16b, 16, "has_magic_16b"},
};

// Runs one header check on the input's stream, standing wherever the codes put it: the check
// reads the header from the start of the file into a buffer of exactly its length, answers
// whether it begins with the magic, and leaves the stream after what it read.
void run_header_check(const HeaderCheck& h, std::FILE* stream, const std::uint8_t* data,
                      std::size_t size, long position)
{
    (void)std::fseek(stream, position, SEEK_SET);
    const std::unique_ptr<std::uint8_t[]> header(new std::uint8_t[h.length]());
    const int answer = h.check(stream, header.get());
    const std::size_t read = size < h.length ? size : h.length;
    const bool expected = size >= h.length && std::memcmp(data, pcg_magic, 4) == 0;
    fuzz_check(answer == (expected ? 1 : 0), h.routine, "answers whether the header has the magic");
    fuzz_check(std::memcmp(header.get(), data, read) == 0, h.routine,
               "leaves the bytes it read in the buffer");
    fuzz_check(std::ftell(stream) == static_cast<long>(read), h.routine,
               "leaves the stream after the bytes it read");
}

// Runs the routines that write a caller's buffer on buffers of exactly their size that hold
// the input's bytes: what they write must not depend on what the buffer held.
void run_buffer_writers(const std::uint8_t* data, std::size_t size)
{
    const auto fill = [data, size](std::uint8_t* buffer, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) buffer[i] = size == 0 ? 0xA5 : data[i % size];
    };

    const std::unique_ptr<std::uint8_t[]> header(new std::uint8_t[short_header_size]);
    fill(header.get(), short_header_size);
    stamp_short_header(header.get());
    constexpr std::uint8_t stamp[short_header_size] = {0x4B, 0x4F, 0x52, 0x47, 0x39, 0, 1, 0};
    fuzz_check(std::memcmp(header.get(), stamp, short_header_size) == 0, "stamp_short_header",
               "writes the fresh header");

    const std::unique_ptr<std::uint8_t[]> area(new std::uint8_t[song_area_size]);
    fill(area.get(), song_area_size);
    init_song_area(area.get());
    fuzz_check(std::memcmp(area.get(), reference_area, song_area_size) == 0, "init_song_area",
               "writes the same area whatever the buffer held");

    const std::unique_ptr<std::uint8_t[]> song(new std::uint8_t[song_record_size]);
    fill(song.get(), song_record_size);
    init_new_song(song.get());
    fuzz_check(std::memcmp(song.get(), reference_area, song_record_size) == 0, "init_new_song",
               "writes the first song of the area");

    const std::unique_ptr<std::uint8_t[]> pair(new std::uint8_t[pair_entry_size]);
    fill(pair.get(), pair_entry_size);
    init_pair_entry(pair.get());
    fuzz_check(std::memcmp(pair.get(), reference_area + pair_table_offset, pair_entry_size) == 0,
               "init_pair_entry", "writes the first pair of the area");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/)
{
    fuzz_start_up();
    init_song_area(reference_area);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Codes codes{data, size, 0};
    const int note = take(codes);
    const int offset = take(codes);
    const int first = take(codes);
    const int second = take(codes);
    const int swap = take(codes);
    const int code = take(codes);
    const int argument = take(codes);
    const int third = take(codes);
    const int fourth = take(codes);
    const int position = take(codes);
    const int count = take(codes);
    for (int form = 0; form < form_count; ++form) {
        run_note_labels(form_of(note, form), form_of(offset, form), form_of(first, form),
                        form_of(second, form), form_of(swap, form));
        run_parameter_labels(form_of(code, form), form_of(argument, form));
        run_song_labels(form_of(code, form), form_of(argument, form), form_of(third, form),
                        form_of(fourth, form));
    }

    // The input as bytes and as a file.
    print_hex_bytes(data, static_cast<std::uint16_t>(size < 0xFFFF ? size : 0xFFFF));
    std::FILE* stream = open_input_stream(data, size);
    const long start = static_cast<long>(static_cast<std::uint32_t>(position) % (size + 64));
    for (const HeaderCheck& h : header_checks) run_header_check(h, stream, data, size, start);
    std::uint8_t untouched[16] = {0xEE};
    fuzz_check(has_magic_16a(nullptr, untouched) == 0 && untouched[0] == 0xEE, "has_magic_16a",
               "answers 0 without a stream and leaves the buffer alone");
    (void)std::fseek(stream, start, SEEK_SET);
    dump_stream_hex(stream, static_cast<std::uint16_t>(count));
    (void)std::fclose(stream);

    run_buffer_writers(data, size);
    fuzz_check(std::fflush(stdout) == 0 && std::ferror(stdout) == 0,
               "the output is written to /dev/null without an error");
    return 0;
}
