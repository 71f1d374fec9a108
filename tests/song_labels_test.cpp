// Song and style labels: every table at its boundaries, every fallback, the shared buffers.
#include <climits>
#include <initializer_list>

#include <gtest/gtest.h>

#include "tests/label_cases.h"
#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

// The label depends on the low three bits alone: 0 to 3 have names of their own and 4 to 7 all
// read MUTE. So 11 (binary 1011) gives 3, BOTH, and 0x7FF9 gives 1, INT. Negative values go
// through the same mask in two's complement: -5 ends in 011 and is BOTH, -8 ends in 000 and is
// OFF.
TEST(SongLabels, IntExtMute)
{
    expect_labels(int_ext_mute_label, "int_ext_mute_label",
                  {{0, "OFF"},
                   {1, "INT"},
                   {2, "EXT"},
                   {3, "BOTH"},
                   {4, "MUTE"},
                   {5, "MUTE"},
                   {7, "MUTE"},
                   {8, "OFF"},
                   {11, "BOTH"},
                   {0x7FF9, "INT"},
                   {-1, "MUTE"},
                   {-5, "BOTH"},
                   {-8, "OFF"}});
}

// Bit 7 alone decides, not the size of the number: 0x80 to 0xFF have it set and read Low, while
// 0x100 has it clear and reads High again. The negative cases hold this to a bit test: -1 has the
// bit set, -129 has it clear.
TEST(SongLabels, LowHigh)
{
    expect_labels(low_high_label, "low_high_label",
                  {{0x80, "Low"},
                   {0xFF, "Low"},
                   {0x7F, "High"},
                   {0x100, "High"},
                   {0, "High"},
                   {-1, "Low"},
                   {-129, "High"}});
}

// From 16 up, each block of sixteen codes has one denominator, and the place in the block plus one
// is the numerator: 20 is 16 + 4, so 5/4, and 47 is 32 + 15, so 16/8. The quarter block stops at
// 9/4, which leaves 25 to 31 on the fallback, unlike the two full blocks after it.
TEST(SongLabels, TimeSignatures)
{
    expect_labels(time_signature_label, "time_signature_label",
                  {{15, "?/?"},
                   {16, "1/4"},
                   {20, "5/4"},
                   {24, "9/4"},
                   {25, "?/?"},
                   {31, "?/?"},
                   {32, "1/8"},
                   {40, "9/8"},
                   {47, "16/8"},
                   {48, "1/16"},
                   {63, "16/16"},
                   {64, "?/?"},
                   {0, "?/?"},
                   {-1, "?/?"},
                   {INT_MIN, "?/?"},
                   {INT_MAX, "?/?"}});
}

// The fallback is written into the same buffer as a real signature, so a pointer from an earlier
// call changes its text even when the next code is invalid. A caller must use or copy the label
// before asking for another.
TEST(SongLabels, TimeSignatureSharesItsBuffer)
{
    const char* five = time_signature_label(20);
    EXPECT_STREQ(five, "5/4");
    const char* none = time_signature_label(0);
    EXPECT_EQ(five, none);
    EXPECT_STREQ(five, "?/?");
}

// Bit 7 of the flags picks the bank set, and the number then picks bank and place. With the bit
// clear, 64 and 65 are the drum programs and other numbers wrap modulo 64: 66 leaves 2, so D13.
// With it set, C starts at 134 and wraps from there: 198 - 134 = 64 leaves 0, so C11 again.
TEST(SongLabels, ProgramNumbers)
{
    struct Case {
        int number, flags;
        const char* label;
    };
    // Both digits are the character '1' plus a quotient or remainder by 8. For -9 these are -1 and
    // -1, giving D00; for -63 they are -7 and -7, and seven below '1' is '*'.
    const Case cases[] = {
        // Bit 7 clear: the D bank and the two drum programs Dr7, Dr8.
        {0, 0, "D11"},
        {7, 0, "D18"},
        {8, 0, "D21"},
        {63, 0, "D88"},
        {64, 0, "Dr7"},
        {65, 0, "Dr8"},
        {66, 0, "D13"},
        {128, 0, "D11"},
        {64, 127, "Dr7"},
        {0, 127, "D11"},
        {64, 0x100, "Dr7"},
        // Bit 7 set: the A, B and C banks and Dr1 to Dr6.
        {0, 128, "A11"},
        {63, 128, "A88"},
        {64, 128, "B11"},
        {65, 128, "B12"},
        {127, 128, "B88"},
        {128, 128, "Dr1"},
        {133, 128, "Dr6"},
        {134, 128, "C11"},
        {197, 128, "C88"},
        {198, 128, "C11"},
        {200, 128, "C13"},
        {64, -1, "B11"},
        {64, 0x180, "B11"},
        // Negative numbers take the digits of negative remainders, down to '*'.
        {-1, 128, "A10"},
        {-9, 0, "D00"},
        {-63, 0, "D**"},
        {INT_MIN, 0, "D11"},
        {INT_MIN, 128, "A11"},
        {INT_MAX, 128, "C82"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(program_number_label(c.number, c.flags), c.label)
            << c.number << ", flags " << c.flags;
}

// Bits 6, 8 and 9 choose the bank and the low six bits the place: 0x13F has bit 8 set and place
// 63, so C88. The Dr bank shows one digit, the place modulo 8 plus one, which is why 0x238 is Dr1
// like 0x200. In a negative code the bank still comes from the bits but the digits from a signed
// remainder: -32767 leaves -63, so A**.
TEST(SongLabels, ProgramCodes)
{
    expect_labels(program_code_label, "program_code_label",
                  {{0, "A11"},
                   {0x3F, "A88"},
                   {0x40, "B11"},
                   {0x7F, "B88"},
                   {0x100, "C11"},
                   {0x13F, "C88"},
                   {0x140, "D11"},
                   {0x17F, "D88"},
                   {0x200, "Dr1"},
                   {0x207, "Dr8"},
                   {0x238, "Dr1"},
                   // Bit 7 and bits 10 to 14 are not looked at.
                   {0x80, "A11"},
                   {0x400, "A11"},
                   {0x7C12, "A33"},
                   {0x7DFF, "D88"},
                   // The three unused banks: "??" and the place digit.
                   {0x240, "??1"},
                   {0x305, "??6"},
                   {0x347, "??8"},
                   {0x27F, "??8"},
                   // Bit 15 set: a negative code.
                   {-1, "??0"},
                   {-32768, "A11"},
                   {-32767, "A**"}});
}

TEST(SongLabels, UnusedBanksNeverShowAnEarlierCallsDigit)
{
    EXPECT_STREQ(program_code_label(0x3F), "A88");
    EXPECT_STREQ(program_code_label(0x240), "??1");
    EXPECT_STREQ(program_code_label(0x207), "Dr8");
    EXPECT_STREQ(program_code_label(0x300), "??1");
    EXPECT_STREQ(program_code_label(0x2E), "A67");
    EXPECT_STREQ(program_code_label(0x346), "??7");
}

// The code is the high byte times 256 plus the low one, labelled as a program code: 0x45 and 0x01
// make 0x145, which is D16. As the low part is not masked, 0x100 with 0x01 carries into the bank
// and makes 0x200, Dr1. The sum then drops to 16 bits, so 0x10040 is 0x40, B11.
TEST(SongLabels, ProgramBytes)
{
    struct Case {
        int low, high;
        const char* label;
    };
    const Case cases[] = {
        {0x07, 0x02, "Dr8"},
        {0x45, 0x01, "D16"},
        {0x3F, 0x00, "A88"},
        {0x00, 0x01, "C11"},
        // Only the high byte's low eight bits count; the low byte is added unmasked.
        {0x45, 0x101, "D16"},
        {0x100, 0x01, "Dr1"},
        {0x10040, 0, "B11"},
        // The sum is a signed 16-bit code.
        {0xFF, 0xFF, "??0"},
        {-1, 0, "??0"},
        {0x01, 0x80, "A**"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(program_bytes_label(c.low, c.high), c.label) << c.low << ", " << c.high;
}

// There are two buffers: one for program numbers, one that codes and byte pairs have in common. A
// number label can therefore be held next to a code label, but a code label does not survive a
// call for a byte pair.
TEST(SongLabels, ProgramLabelsShareTheirBuffers)
{
    const char* number = program_number_label(0, 0);
    EXPECT_EQ(program_number_label(64, 128), number);
    EXPECT_STREQ(number, "B11");

    const char* code = program_code_label(0);
    const char* bytes = program_bytes_label(0x07, 0x02);
    EXPECT_EQ(code, bytes);
    EXPECT_STREQ(code, "Dr8");
    EXPECT_NE(code, number);
}

// The fallback must catch both ends of the range, as a negative track number would otherwise index
// before the first name.
TEST(SongLabels, AccompanimentTracks)
{
    expect_labels(acc_track_label, "acc_track_label",
                  {{0, "DRUM"},
                   {1, "PERC"},
                   {2, "BASS"},
                   {3, "ACC1"},
                   {4, "ACC2"},
                   {5, "ACC3"},
                   {6, "Tr??"},
                   {-1, "Tr??"},
                   {INT_MIN, "Tr??"}});
}

// Codes 0 to 47 are P styles in rows of eight: 47 is row 5, place 7, so P68. The U and C groups
// that follow have four each and a single digit, so 48 starts again at U1 and 52 at C1.
TEST(SongLabels, Styles)
{
    expect_labels(style_label, "style_label",
                  {{0, "P11"},
                   {7, "P18"},
                   {8, "P21"},
                   {47, "P68"},
                   {48, "U1"},
                   {51, "U4"},
                   {52, "C1"},
                   {55, "C4"},
                   {56, "style??"},
                   {1000, "style??"},
                   {INT_MAX, "style??"},
                   // Negative codes take the fallback too.
                   {-1, "style??"},
                   {-48, "style??"},
                   {INT_MIN, "style??"}});
}

// Unlike the time signature's fallback, this one is a separate text, so asking for an invalid
// style leaves an earlier label readable. Only a valid code overwrites it.
TEST(SongLabels, StyleFallbackLeavesTheBuffer)
{
    const char* p68 = style_label(47);
    EXPECT_STREQ(style_label(56), "style??");
    EXPECT_STREQ(style_label(-1), "style??");
    EXPECT_STREQ(p68, "P68");
    // A two-character label after a three-character one is terminated at its end.
    EXPECT_EQ(style_label(49), p68);
    // The buffer held P68 before, so without a fresh terminator after the digit this would read
    // U28.
    EXPECT_STREQ(p68, "U2");
}

TEST(SongLabels, KeyboardModes)
{
    expect_labels(
        keyboard_mode_label, "keyboard_mode_label",
        {{0, "SINGLE"}, {1, "LAYER"}, {2, "SPLIT"}, {3, "M. DRUMS"}, {4, "???"}, {-1, "???"}});
}

// A unit has 96 ticks, and the rest is printed in two digits: 253 is 2 * 96 + 61, so 2.61.
// Counting from one adds 1 to the whole part only. TIE stands in for a number at 254 and 510 when
// counting from zero, but at 510 alone when counting from one, where 254 is the plain length 3.62.
TEST(SongLabels, Ticks)
{
    expect_labels(tick_label_from_zero, "tick_label_from_zero",
                  {{0, "0.00"},
                   {95, "0.95"},
                   {96, "1.00"},
                   {253, "2.61"},
                   {254, "TIE"},
                   {255, "2.63"},
                   {509, "5.29"},
                   {510, "TIE"},
                   {511, "5.31"},
                   {65535, "682.63"}});
    expect_labels(tick_label_from_one, "tick_label_from_one",
                  {{0, "1.00"},
                   {95, "1.95"},
                   {96, "2.00"},
                   {254, "3.62"},
                   {255, "3.63"},
                   {510, "TIE"},
                   {511, "6.31"},
                   {65535, "683.63"}});

    struct Case {
        int ticks, from_one;
        const char* label;
    };
    // The second argument is a yes or no, not an offset: 2 and -1 both give 3.62 for 254, just as
    // 1 does. -2 becomes 65534, which is 682 * 96 + 62, so counting from one it reads 683.62.
    const Case cases[] = {
        {254, 0, "TIE"},
        {254, 1, "3.62"},
        {254, 2, "3.62"},
        {254, -1, "3.62"},
        {510, 7, "TIE"},
        // Only the low 16 bits count, as an unsigned number.
        {-1, 0, "682.63"},
        {-2, 1, "683.62"},
        {65536, 0, "0.00"},
        {65536 + 510, 1, "TIE"},
        {65536 + 254, 0, "TIE"},
        {INT_MIN, 1, "1.00"},
        {INT_MAX, 1, "683.63"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(tick_label(c.ticks, c.from_one), c.label) << c.ticks << ", " << c.from_one;
}

TEST(SongLabels, TickFormsShareOneBuffer)
{
    const char* zero = tick_label_from_zero(96);
    const char* one = tick_label_from_one(96);
    EXPECT_EQ(zero, one);
    // The first call wrote 1.00 here; the second replaced it, so both pointers now read 2.00.
    EXPECT_STREQ(zero, "2.00");
    EXPECT_EQ(tick_label(0, 0), zero);
    EXPECT_STREQ(tick_label(510, 0), "TIE");
    EXPECT_STREQ(zero, "0.00");  // "TIE" is a constant; the buffer keeps its text
}

TEST(SongLabels, StyleElements)
{
    expect_labels(style_element_label, "style_element_label",
                  {{0, "Var1"},
                   {1, "Var2"},
                   {2, "Var3"},
                   {3, "Var4"},
                   {4, "Intro1"},
                   {5, "Intro2"},
                   {6, "Ending1"},
                   {7, "Ending2"},
                   {8, "Fill1"},
                   {9, "Fill2"},
                   {10, "styelement???"},
                   {-1, "styelement???"}});
}

// The first character is '1' plus the number divided by 8, the second '1' plus the remainder. Past
// 63 the first runs on through the character set: 72 gives '1' + 9, a colon. At 1648 it is 49 +
// 206 = 255, and at 1656 it comes to 256, whose low eight bits are zero. INT_MAX has a quotient
// ending in 0xFF, which acts as -1 and gives '0'.
TEST(SongLabels, DigitPairs)
{
    expect_labels(digit_pair_label, "digit_pair_label",
                  {{0, "11"},
                   {7, "18"},
                   {8, "21"},
                   {63, "88"},
                   // The first digit is not reduced modulo 8.
                   {64, "91"},
                   {71, "98"},
                   {72, ":1"},
                   // Negative remainders give the characters below 1.
                   {-1, "10"},
                   {-9, "00"},
                   {-63, "**"},
                   // Only the low eight bits of the first character are kept; a zero there
                   // ends the text at once.
                   {1648, "\3771"},  // the character 0xFF, then 1
                   {1656, ""},
                   {INT_MIN, "11"},
                   {INT_MAX, "08"}});
    const char* first = digit_pair_label(0);
    EXPECT_EQ(digit_pair_label(63), first);
    EXPECT_STREQ(first, "88");
}

TEST(SongLabels, ScanModes)
{
    expect_labels(
        scan_mode_label, "scan_mode_label",
        {{0, "OFF"}, {1, "LOWER"}, {2, "UPPER"}, {3, "FULL"}, {4, "scan???"}, {-1, "scan???"}});
}

// The numbers have a gap: 3 to 7 have no track and take the fallback, and the extra tracks start
// at 8, so their printed number is the code minus 7.
TEST(SongLabels, TrackNames)
{
    expect_labels(track_name_label, "track_name_label",
                  {{0, "KBD TRACK"},
                   {1, "CTRL TRACK"},
                   {2, "CHORD TRACK"},
                   {3, "??? TRACK"},
                   {7, "??? TRACK"},
                   {8, "EXTRA TRACK 1"},
                   {9, "EXTRA TRACK 2"},
                   {10, "EXTRA TRACK 3"},
                   {11, "EXTRA TRACK 4"},
                   {12, "EXTRA TRACK 5"},
                   {13, "EXTRA TRACK 6"},
                   {14, "EXTRA TRACK 7"},
                   {15, "EXTRA TRACK 8"},
                   {16, "TEMPO TRACK"},
                   {17, "??? TRACK"},
                   {-1, "??? TRACK"}});
}

// A mode without a name shows as its decimal number, also inside the named range, as 5 and 7 do.
// INT_MIN is the longest such text: eleven characters, so the buffer needs twelve with the
// terminator.
TEST(SongLabels, Modes)
{
    expect_labels(mode_label, "mode_label",
                  {{0, "0"},
                   {1, "1"},
                   {2, "PROGRAM"},
                   {3, "EDIT PROGRAM"},
                   {4, "GLOBAL"},
                   {5, "5"},
                   {6, "SONG"},
                   {7, "7"},
                   {8, "DISK"},
                   {9, "EDIT STYLE"},
                   {10, "ARRANGEMENT"},
                   {11, "BACKING SEQUENCE"},
                   {12, "12"},
                   {-1, "-1"},
                   {-32768, "-32768"},
                   {32767, "32767"},
                   {INT_MIN, "-2147483648"},
                   {INT_MAX, "2147483647"}});
}

// Named modes are constants and unnamed ones are written to one buffer, so only another unnamed
// mode changes a number label that is still held.
TEST(SongLabels, ModeNumbersShareTheirBuffer)
{
    const char* five = mode_label(5);
    EXPECT_EQ(mode_label(12), five);
    EXPECT_STREQ(mode_label(6), "SONG");
    EXPECT_STREQ(five, "12");  // a named mode leaves the buffer as it was
}

}  // namespace
