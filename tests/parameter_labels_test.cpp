// Parameter value labels: every table at its boundaries, every fallback, the shared buffers.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "tests/label_cases.h"
#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

TEST(ParameterLabels, SoundNames)
{
    // clang-format off
    expect_labels(sound_name, "sound_name",
                  {{0, "A.Piano 1"}, {11, "PianoPad 1"}, {16, "HarpsicdLP"}, {222, "Tap 1"},
                   {1, "Multi???"}, {256, "Multi???"}, {-1, "Multi???"}, {65536, "Multi???"}});
    // clang-format on
}

TEST(ParameterLabels, PanPositions)
{
    // clang-format off
    expect_labels(pan_label, "pan_label",
                  {{0, "L15"},   {1, "L14"},   {14, "L01"},   {15, "CNT"},   {16, "R01"},
                   {30, "R15"},  {31, "PRG"},  {32, "R17"},   {114, "R99"},  {115, "R100"},
                   {254, "R239"}, {255, "OFF"}, {-1, "???"},  {INT_MIN, "???"},
                   // Beyond the callers' codes the right-hand rule goes on.
                   {256, "R241"}, {1000, "R985"}, {INT_MAX, "R2147483632"}});
    // clang-format on
}

TEST(ParameterLabels, DrumPanCodesNeverGiveOff)
{
    for (int code = 0; code < 32; ++code) {
        const std::string label = pan_label(code);
        EXPECT_NE(label, "OFF") << code;
        EXPECT_EQ(label.size(), 3u) << code;
    }
}

TEST(ParameterLabels, PanAndExCodeShareTheirBuffers)
{
    const char* left = pan_label(3);
    const char* right = pan_label(20);
    EXPECT_EQ(left, right);
    EXPECT_STREQ(left, "R05");

    const char* ex3 = ex_code_label(3);
    EXPECT_STREQ(ex3, "EX3");
    const char* ex6 = ex_code_label(6);
    EXPECT_EQ(ex3, ex6);
    EXPECT_STREQ(ex3, "EX6");
}

TEST(ParameterLabels, KeyboardTrackingModes)
{
    struct Case {
        int mode, high;
        const char* label;
    };
    // clang-format off
    const Case cases[] = {
        {0x21, 0, "LOW"}, {0x21, 1, "HIGH"}, {0x30, 1, "ALL"}, {0x30, 0, "OFF"},
        {0xCC, 0, "OFF"}, {0xCC, 1, "OFF"},  {0x03, 0, "ALL"}, {0x02, 0, "HIGH"},
        {0x21, 5, "HIGH"}, {-1, 0, "ALL"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_STREQ(kbd_track_mode_label(c.mode, c.high), c.label) << c.mode << "," << c.high;
}

TEST(ParameterLabels, EnvelopeTimeSigns)
{
    struct Case {
        int flags, segment;
        char sign;
    };
    // clang-format off
    const Case cases[] = {
        {0x00, 0, '0'}, {0x01, 0, '+'}, {0x11, 0, '-'}, {0x10, 0, '?'},
        {0x88, 3, '-'}, {0x82, 1, '+'}, {0x80, 3, '?'}, {0x13, 0, '-'},
        {0x13, 1, '+'}, {0x13, 2, '0'}, {0x13, 3, '0'},
        // Only the low eight bits count; a segment outside 0 to 3 reads only bits within the byte:
        // for -1 the minus bit is bit 3, set in 0xFF, with no affected bit.
        {0x111, 0, '-'}, {0x100, 0, '0'}, {0xFF, 4, '+'}, {0xFF, -1, '?'}, {0xFF, 40, '0'},
        {0xFF, INT_MIN, '0'},
        // The largest segments read no bit either; their minus bit lies beyond any int.
        {0xFF, INT_MAX, '0'}, {0xFF, INT_MAX - 3, '0'},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(eg_time_sign(c.flags, c.segment), c.sign) << c.flags << "," << c.segment;
}

TEST(ParameterLabels, Switches)
{
    expect_labels(on_off_label, "on_off_label",
                  {{0, "OFF"}, {1, "ON "}, {4, "ON "}, {12, "ON "}, {-1, "ON "}});
    expect_labels(sync_label, "sync_label", {{0, "OFF "}, {1, "SYNC"}, {-7, "SYNC"}});
}

TEST(ParameterLabels, WaveformsEffectsAndModulationSources)
{
    // clang-format off
    expect_labels(mg_wave_label, "mg_wave_label",
                  {{0, "TRIANGLE"}, {1, "SAW UP"}, {2, "SAW DOWN"}, {3, "RANDOM"}, {4, "WAVE???"},
                   {31, "WAVE???"}, {-1, "WAVE???"}});
    expect_labels(effect_name, "effect_name",
                  {{1, "Hall"}, {17, "MultiTap Dly2"}, {28, "Exiter"}, {34, "Rotary Speaker"},
                   {38, "Chorus-Delay"}, {0, "FX???"}, {2, "FX???"}, {99, "FX???"}, {-1, "FX???"}});
    expect_labels(mod_source_label, "mod_source_label",
                  {{0, "NONE"}, {1, "JS UP"}, {2, "JS DWN"}, {3, "AFTT"}, {4, "PEDAL1"},
                   {5, "PEDAL2"}, {6, "VDA EG"}, {7, "MOD???"}, {-1, "MOD???"}});
    // clang-format on
}

TEST(ParameterLabels, ExCodes)
{
    expect_labels(ex_code_label, "ex_code_label",
                  {{0, "---"}, {1, "EX1"}, {6, "EX6"}, {7, "SLF"}, {8, "???"}, {-1, "???"}});
}

}  // namespace
