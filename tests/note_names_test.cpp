// Note names and output-pair labels.
#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

// Calls the label routines with fixed numbers and compares their answers with texts typed by hand.
// note_name goes through pitch_class_name, so the octave cases rest on the class cases. The
// routines answer pointers into buffers they reuse, so a result must be read or copied before the
// next call; two tests pin this down.
TEST(PitchClass, LettersAndSharpsOfEveryClass)
{
    struct Case {
        int note;
        char letter;
        int sharp;
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        {0, 'C', 0, "C"},   {1, 'C', 1, "C#"},  {2, 'D', 0, "D"},  {3, 'D', 1, "D#"},
        {4, 'E', 0, "E"},   {5, 'F', 0, "F"},   {6, 'F', 1, "F#"}, {7, 'G', 0, "G"},
        {8, 'G', 1, "G#"},  {9, 'A', 0, "A"},   {10, 'A', 1, "A#"}, {11, 'H', 0, "H"},
        {13, 'C', 1, "C#"}, {24, 'C', 0, "C"},  {25, 'C', 1, "C#"}, {255, 'D', 1, "D#"},
        // Negative numbers: a class of 0 is still C, any other is "?" without a sharp.
        {-12, 'C', 0, "C"}, {-1, '?', 0, "?"},  {-11, '?', 0, "?"}, {INT_MIN, '?', 0, "?"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(note_letter(c.note), c.letter) << c.note;
        EXPECT_EQ(is_sharp(c.note), c.sharp) << c.note;
        EXPECT_STREQ(pitch_class_name(c.note), c.name) << c.note;
    }
}

// The octave is note / 12, truncated toward zero, plus the offset: 255 / 12 is 21, so offset 1
// gives D#22, and -13 / 12 is -1, so offset 0 gives ?-1. The sum can outgrow an int: INT_MAX / 12
// is 178956970, and adding INT_MAX gives 2326440617.
TEST(NoteName, PitchClassAndOctaveWithTheCallersOffset)
{
    struct Case {
        int note, offset;
        const char* name;
    };
    // clang-format off
    const Case cases[] = {
        {60, -1, "C4"},  {61, -1, "C#4"}, {70, -1, "A#4"}, {71, -1, "H4"},  {11, -1, "H-1"},
        {0, -2, "C-2"},  {1, -2, "C#-2"}, {255, 1, "D#22"}, {0, -1, "C-1"}, {1, -1, "C#-1"},
        {255, -1, "D#20"}, {60, -2, "C3"}, {60, 1, "C6"},   {-1, 0, "?0"},  {-13, 0, "?-1"},
        // Beyond the callers' ranges the same formulas hold, and the buffer holds any int.
        {1000, 0, "E83"}, {INT_MAX, INT_MAX, "G2326440617"}, {INT_MIN, INT_MIN, "?-2326440618"},
        {-11, INT_MIN, "?-2147483648"}, {13, INT_MIN, "C#-2147483647"},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_STREQ(note_name(c.note, c.offset), c.name) << c.note << " " << c.offset;
}

TEST(NoteName, SharesItsBufferAndRewritesThePitchClass)
{
    const char* pitch = pitch_class_name(3);
    const char* first = note_name(60, -1);
    EXPECT_STREQ(pitch, "C");  // note_name went through pitch_class_name
    const char* second = note_name(71, -1);
    // On two char pointers EXPECT_EQ compares addresses, where EXPECT_STREQ compares characters.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "H4");
}

// A digit is '0' plus the nibble, so 10 to 15 come out as ':' to '?', not as A to F: 0xAF reads
// C=: and D=?. A nonzero swap, 7 as well as 1, exchanges the two, and bits above the low byte are
// dropped, so 0x1FF reads as 0xFF.
TEST(OutputPair, NibbleDigitsInTheirPlaces)
{
    struct Case {
        int packed, swap;
        const char* label;
    };
    // clang-format off
    const Case cases[] = {
        {0x12, 0, "C=1  D=2"}, {0x12, 1, "C=2  D=1"}, {0xAF, 0, "C=:  D=?"},
        {0xAF, 1, "C=?  D=:"}, {0x00, 0, "C=0  D=0"}, {0xBC, 0, "C=;  D=<"},
        {0xDE, 7, "C=>  D=="}, {0x1FF, 0, "C=?  D=?"}, {-1, 0, "C=?  D=?"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_STREQ(cd_byte_label(c.packed, c.swap), c.label) << c.packed;

    // Only the low nibble of each value counts.
    EXPECT_STREQ(cd_pair_label(0x3A, 0x15, 0), "C=:  D=5");
    EXPECT_STREQ(cd_pair_label(0x3A, 0x15, 1), "C=5  D=:");
}

TEST(OutputPair, SharesOneBuffer)
{
    const char* first = cd_byte_label(0x12, 0);
    const char* second = cd_byte_label(0x34, 0);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "C=3  D=4");
    EXPECT_EQ(cd_pair_label(5, 6, 0), first);
}

}  // namespace
