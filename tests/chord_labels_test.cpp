// Chord types, tensions and whole chord labels, and the buffers a chord label rewrites.
#include <climits>

#include <gtest/gtest.h>

#include "tests/label_cases.h"
#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

// Types 0 to 20 have names, 0 being a plain dash. The values just outside, 21 and -1, and the
// extreme INT_MIN must give the fallback text instead of indexing past the names.
TEST(ChordLabels, ChordTypes)
{
    // clang-format off
    expect_labels(chord_type_label, "chord_type_label",
                  {{0, "-"},      {1, "Maj"},       {2, "6"},         {3, "M7"},
                   {4, "M7b5"},   {5, "sus4"},      {6, "sus2"},      {7, "M7sus4"},
                   {8, "m"},      {9, "m6"},        {10, "m7"},       {11, "m7b5"},
                   {12, "mM7"},   {13, "7"},        {14, "7b5"},      {15, "7sus4"},
                   {16, "dim"},   {17, "dimM7"},    {18, "aug"},      {19, "aug7"},
                   {20, "augM7"}, {21, "Chord???"}, {-1, "Chord???"}, {INT_MIN, "Chord???"}});
    // clang-format on
}

TEST(ChordLabels, Tensions)
{
    // The argument is a bit mask read from the lowest bit up, and each name brings its own
    // trailing space. Only the low seven bits count: 0x92 is 0x80 + 0x10 + 0x02, so it reads the
    // same as 0x12.
    expect_labels(tension_label, "tension_label",
                  {{0x00, ""},
                   {0x80, ""},
                   {0x100, ""},
                   {0x01, "b9 "},
                   {0x02, "9 "},
                   {0x04, "#9 "},
                   {0x08, "11 "},
                   {0x10, "#11 "},
                   {0x20, "b13 "},
                   {0x40, "13 "},
                   {0x12, "9 #11 "},
                   {0x41, "b9 13 "},
                   {0x92, "9 #11 "},
                   {0x7F, "b9 9 #9 11 #11 b13 13 "},
                   {0xFF, "b9 9 #9 11 #11 b13 13 "},
                   {-1, "b9 9 #9 11 #11 b13 13 "}});
}

TEST(ChordLabels, TensionsStartAfreshOnEveryCall)
{
    // EXPECT_EQ on two char pointers compares addresses, so this pins one shared buffer. The
    // second call must replace the text, not append to it, and a zero mask must still clear it.
    const char* all = tension_label(0x7F);
    EXPECT_EQ(tension_label(0x02), all);
    EXPECT_STREQ(all, "9 ");
    EXPECT_STREQ(tension_label(0), "");
}

TEST(ChordLabels, Chords)
{
    // The bass comes before the root here, as in the call, though the label prints the root first.
    struct Case {
        int type, tensions, bass, root;
        const char* label;
    };
    // Notes reduce by remainder of 12: 70 leaves 10, A#. A negative remainder gives "?", so -13
    // (remainder -1) has no name while -12 (remainder 0) is C. Two spaces precede the slash even
    // without tensions.
    const Case cases[] = {
        {3, 2, 4, 0, "C M7 9  /E"},
        {1, 0, 0, 0, "C Maj  /C"},
        {21, 0, 13, 1, "C# Chord???  /C#"},
        {0, 0x12, 11, 70, "A# - 9 #11  /H"},
        // The longest label: 38 characters.
        {21, 0x7F, 1, 1, "C# Chord??? b9 9 #9 11 #11 b13 13  /C#"},
        // A negative note has no name of its own.
        {1, 0, 0, -1, "? Maj  /C"},
        {13, 0, -13, 0, "C 7  /?"},
        {-1, -1, INT_MIN, INT_MIN, "? Chord??? b9 9 #9 11 #11 b13 13  /?"},
        {8, 0, -12, 24, "C m  /C"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(chord_label(c.type, c.tensions, c.bass, c.root), c.label)
            << c.type << ", " << c.tensions << ", " << c.bass << ", " << c.root;
}

TEST(ChordLabels, ChordRewritesTheTensionAndPitchClassBuffers)
{
    // These pointers are kept across the chord_label calls on purpose, since their text changes
    // underneath them. A caller that needs an earlier label must copy it first.
    const char* tensions = tension_label(0x7F);
    const char* pitch = pitch_class_name(11);
    const char* first = chord_label(3, 2, 4, 0);
    EXPECT_STREQ(tensions, "9 ");
    EXPECT_STREQ(pitch, "E");  // the bass's name, the last one written
    const char* second = chord_label(1, 0, 7, 9);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "A Maj  /G");
    EXPECT_STREQ(tensions, "");
    EXPECT_STREQ(pitch, "G");
}

}  // namespace
