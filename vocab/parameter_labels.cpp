
#include "label_table.h"
#include "output/out_format.h"
#include "vocab.h"

namespace pcgdump {

namespace {

// "L", "R" and the digits of code - 15 for any int code, up to "R2147483632"; the rest lets the
// formatter write the text in place, with room for its longest.
char pan_buf[32];

// Only the digit place, character 2, is ever written.
char ex_code_buf[4] = "EX?";

// One label a line: the tables read like the keyboard's lists.
// clang-format off
constexpr CodeLabel sound_names[] = {
    {0, "A.Piano 1"},
    {11, "PianoPad 1"},
    {16, "HarpsicdLP"},
    {222, "Tap 1"},
};

constexpr CodeLabel kbd_track_modes[] = {
    {0, "OFF"},
    {1, "LOW"},
    {2, "HIGH"},
    {3, "ALL"},
};

constexpr CodeLabel mg_waves[] = {
    {0, "TRIANGLE"},
    {1, "SAW UP"},
    {2, "SAW DOWN"},
    {3, "RANDOM"},
};

constexpr CodeLabel effect_names[] = {
    {1, "Hall"},
    {17, "MultiTap Dly2"},
    {28, "Exiter"},
    {34, "Rotary Speaker"},
    {38, "Chorus-Delay"},
};

constexpr CodeLabel mod_sources[] = {
    {0, "NONE"},
    {1, "JS UP"},
    {2, "JS DWN"},
    {3, "AFTT"},
    {4, "PEDAL1"},
    {5, "PEDAL2"},
    {6, "VDA EG"},
};
// clang-format on

// Answers bit n of the byte, 0 for any n outside it. n is wide so that a caller's segment
// plus 4 cannot overflow.
constexpr int flag_bit(int byte, long long n) { return n >= 0 && n < 8 ? (byte >> n) & 1 : 0; }

}  // namespace

const char* sound_name(int sound_number) { return label_of(sound_names, sound_number, "Multi???"); }

const char* pan_label(int code)
{
    if (code >= 0 && code <= 14) {
        (void)format_into(pan_buf, sizeof pan_buf, "L%02d", 15 - code);
        return pan_buf;
    }
    if (code == 15) return "CNT";
    if (code == 31) return "PRG";
    if (code == 255) return "OFF";
    if (code > 15) {
        (void)format_into(pan_buf, sizeof pan_buf, "R%02d", code - 15);
        return pan_buf;
    }
    return "???";
}

const char* kbd_track_mode_label(int mode, int high)
{
    const int field = high != 0 ? mode >> 4 : mode;
    return label_of(kbd_track_modes, field & 3, "MODE???");
}

char eg_time_sign(int flags, int segment)
{
    const int byte = flags & 0xFF;
    const int t = 2 * flag_bit(byte, static_cast<long long>(segment) + 4) + flag_bit(byte, segment);
    switch (t) {
    case 0: return '0';
    case 1: return '+';
    case 3: return '-';
    default: return '?';
    }
}

const char* on_off_label(int flag) { return flag != 0 ? "ON " : "OFF"; }

const char* sync_label(int flag) { return flag != 0 ? "SYNC" : "OFF "; }

const char* mg_wave_label(int code) { return label_of(mg_waves, code, "WAVE???"); }

const char* effect_name(int type) { return label_of(effect_names, type, "FX???"); }

const char* mod_source_label(int code) { return label_of(mod_sources, code, "MOD???"); }

const char* ex_code_label(int code)
{
    if (code == 0) return "---";
    if (code >= 1 && code <= 6) {
        ex_code_buf[2] = static_cast<char>(code + '0');
        return ex_code_buf;
    }
    if (code == 7) return "SLF";
    return "???";
}

}  // namespace pcgdump
