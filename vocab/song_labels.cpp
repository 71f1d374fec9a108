#include <cstdio>

#include "label_table.h"
#include "output/out_format.h"
#include "stdout_text.h"
#include "vocab.h"

namespace pcgdump {

namespace {

// Up to "16/16" and the terminator.
char time_signature_buf[8] = "?/?";

// Characters 0 to 2 are written on every call; character 3 stays the terminator.
char program_number_buf[4] = "Dxx";
char program_code_buf[4] = "Dxx";

// Three characters and the terminator, or two and the terminator.
char style_buf[4];

char digit_pair_buf[3];

// Up to "683.63", the last tick counted from one, and the terminator.
char tick_buf[7];

// The decimal text of any int: up to "-2147483648" and the terminator.
char mode_number_buf[12];

// The sources of bits 0-1; every value has a row.
constexpr CodeLabel track_sources[] = {
    {0, "OFF"},
    {1, "INT"},
    {2, "EXT"},
    {3, "BOTH"},
};

constexpr CodeLabel acc_tracks[] = {
    {0, "DRUM"}, {1, "PERC"}, {2, "BASS"}, {3, "ACC1"}, {4, "ACC2"}, {5, "ACC3"},
};

constexpr CodeLabel keyboard_modes[] = {
    {0, "SINGLE"},
    {1, "LAYER"},
    {2, "SPLIT"},
    {3, "M. DRUMS"},
};

constexpr CodeLabel style_elements[] = {
    {0, "Var1"},   {1, "Var2"},    {2, "Var3"},    {3, "Var4"},  {4, "Intro1"},
    {5, "Intro2"}, {6, "Ending1"}, {7, "Ending2"}, {8, "Fill1"}, {9, "Fill2"},
};

constexpr CodeLabel scan_modes[] = {
    {0, "OFF"},
    {1, "LOWER"},
    {2, "UPPER"},
    {3, "FULL"},
};

// The codes 3 to 7 have no name of their own and share the fallback.
constexpr CodeLabel track_names[] = {
    {0, "KBD TRACK"},      {1, "CTRL TRACK"},     {2, "CHORD TRACK"},    {8, "EXTRA TRACK 1"},
    {9, "EXTRA TRACK 2"},  {10, "EXTRA TRACK 3"}, {11, "EXTRA TRACK 4"}, {12, "EXTRA TRACK 5"},
    {13, "EXTRA TRACK 6"}, {14, "EXTRA TRACK 7"}, {15, "EXTRA TRACK 8"}, {16, "TEMPO TRACK"},
};

constexpr CodeLabel modes[] = {
    {2, "PROGRAM"}, {3, "EDIT PROGRAM"}, {4, "GLOBAL"},       {6, "SONG"},
    {8, "DISK"},    {9, "EDIT STYLE"},   {10, "ARRANGEMENT"}, {11, "BACKING SEQUENCE"},
};

// Answers the one character that shows x, 0 to 7 as 1 to 8; a negative remainder, down to -7,
// gives the characters below 1.
constexpr char digit(int x) { return static_cast<char>(49 + x); }

// Writes the group digit, (n / 8) mod 8, and the place digit, n mod 8, at characters 1 and 2.
void put_group_and_place(char* buf, int n)
{
    buf[1] = digit(n / 8 % 8);
    buf[2] = digit(n % 8);
}

}  // namespace

const char* int_ext_mute_label(int code)
{
    if ((code & 4) != 0) return "MUTE";
    return label_of(track_sources, code & 3, "???");
}

const char* time_signature_label(int code)
{
    if (code >= 16 && code <= 24)
        (void)format_into(time_signature_buf, sizeof time_signature_buf, "%d/4", code - 15);
    else if (code >= 32 && code <= 47)
        (void)format_into(time_signature_buf, sizeof time_signature_buf, "%d/8", code - 31);
    else if (code >= 48 && code <= 63)
        (void)format_into(time_signature_buf, sizeof time_signature_buf, "%d/16", code - 47);
    else
        (void)format_into(time_signature_buf, sizeof time_signature_buf, "?/?");
    return time_signature_buf;
}

const char* low_high_label(int code) { return (code & 0x80) != 0 ? "Low" : "High"; }

const char* program_number_label(int number, int flags)
{
    char* buf = program_number_buf;
    if ((flags & 0x80) != 0) {
        if (number >= 128 && number <= 133) {
            buf[0] = 'D';
            buf[1] = 'r';
            buf[2] = digit(number - 128);
        } else if (number < 64) {
            buf[0] = 'A';
            put_group_and_place(buf, number);
        } else if (number <= 127) {
            buf[0] = 'B';
            put_group_and_place(buf, number - 64);
        } else {
            buf[0] = 'C';
            put_group_and_place(buf, number - 134);
        }
    } else if (number == 64 || number == 65) {
        buf[0] = 'D';
        buf[1] = 'r';
        buf[2] = number == 64 ? '7' : '8';
    } else {
        buf[0] = 'D';
        put_group_and_place(buf, number);
    }
    return buf;
}

const char* program_code_label(int code)
{
    char* buf = program_code_buf;
    switch (code & 0x340) {
    case 0x000: buf[0] = 'A'; break;
    case 0x040: buf[0] = 'B'; break;
    case 0x100: buf[0] = 'C'; break;
    case 0x140: buf[0] = 'D'; break;
    case 0x200:
        buf[0] = 'D';
        buf[1] = 'r';
        break;
    default:  // 0x240, 0x300, 0x340: no bank of the keyboard's
        buf[0] = '?';
        buf[1] = '?';
        break;
    }
    if ((code & 0x200) == 0) buf[1] = digit(code / 8 % 8);
    buf[2] = digit(code % 8);
    return buf;
}

const char* program_bytes_label(int low, int high)
{
    // Summed unsigned so that no low byte overflows; the low 16 bits make the signed code.
    const unsigned sum = static_cast<unsigned>(low) + 256u * static_cast<unsigned>(high & 255);
    return program_code_label(static_cast<std::int16_t>(sum & 0xFFFFu));
}

const char* acc_track_label(int code) { return label_of(acc_tracks, code, "Tr??"); }

const char* style_label(int code)
{
    if (code >= 0 && code <= 47) {
        style_buf[0] = 'P';
        style_buf[1] = digit(code / 8);
        style_buf[2] = digit(code % 8);
        style_buf[3] = '\0';
    } else if (code >= 48 && code <= 51) {
        style_buf[0] = 'U';
        style_buf[1] = static_cast<char>(code + 1);
        style_buf[2] = '\0';
    } else if (code >= 52 && code <= 55) {
        style_buf[0] = 'C';
        style_buf[1] = static_cast<char>(code - 3);
        style_buf[2] = '\0';
    } else {
        return "style??";
    }
    return style_buf;
}

const char* keyboard_mode_label(int code) { return label_of(keyboard_modes, code, "???"); }

void dump_stream_hex(std::FILE* stream, std::uint16_t count)
{
    StdoutText text;
    for (unsigned i = 0; i < count; ++i) {
        // The position of a line's first byte, taken before the byte is read.
        const long position = i % 16 == 0 ? std::ftell(stream) : 0;
        const int c = std::fgetc(stream);
        if (c == EOF) break;
        if (i % 16 == 0) {
            char head[24];
            const std::size_t length = format_into(
                head, sizeof head,
                "%04lX:", static_cast<unsigned long>(static_cast<std::uint32_t>(position)));
            stdout_put(text, head, length);
        }
        stdout_put_hex(text, ' ', static_cast<unsigned>(c) & 0xFFu, i % 16 == 15 ? '\n' : '\0');
    }
    stdout_hand_over(text);
}

const char* tick_label(int ticks, int from_one)
{
    const int t = ticks & 0xFFFF;  // the count as an unsigned 16-bit number
    if (t == 510 || (t == 254 && from_one == 0)) return "TIE";
    int q = t / 96;
    const int r = t % 96;
    if (from_one != 0) ++q;
    (void)format_into(tick_buf, sizeof tick_buf, "%d.%02d", q, r);
    return tick_buf;
}

const char* tick_label_from_one(int ticks) { return tick_label(ticks, 1); }

const char* tick_label_from_zero(int ticks) { return tick_label(ticks, 0); }

const char* style_element_label(int code)
{
    return label_of(style_elements, code, "styelement???");
}

const char* digit_pair_label(int code)
{
    digit_pair_buf[0] = static_cast<char>((49 + code / 8) & 0xFF);
    digit_pair_buf[1] = digit(code % 8);
    digit_pair_buf[2] = '\0';
    return digit_pair_buf;
}

const char* scan_mode_label(int code) { return label_of(scan_modes, code, "scan???"); }

const char* track_name_label(int code) { return label_of(track_names, code, "??? TRACK"); }

const char* mode_label(int code)
{
    const char* name = label_of(modes, code, nullptr);
    if (name != nullptr) return name;
    (void)format_into(mode_number_buf, sizeof mode_number_buf, "%d", code);
    return mode_number_buf;
}

}  // namespace pcgdump
