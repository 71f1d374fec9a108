#include <cstring>

#include "label_table.h"
#include "output/out_format.h"
#include "vocab.h"

namespace pcgdump {

namespace {

// All seven tensions make 22 characters.
char tension_buf[30];

// The longest chord, "C# Chord???", all seven tensions, " /C#", makes 38 characters.
char chord_buf[40];

constexpr CodeLabel chord_types[] = {
    {0, "-"},    {1, "Maj"},    {2, "6"},      {3, "M7"},     {4, "M7b5"}, {5, "sus4"},
    {6, "sus2"}, {7, "M7sus4"}, {8, "m"},      {9, "m6"},     {10, "m7"},  {11, "m7b5"},
    {12, "mM7"}, {13, "7"},     {14, "7b5"},   {15, "7sus4"}, {16, "dim"}, {17, "dimM7"},
    {18, "aug"}, {19, "aug7"},  {20, "augM7"},
};

// The piece of each flag bit, 0 to 6, each ending in a blank.
constexpr const char* tension_pieces[7] = {"b9 ", "9 ", "#9 ", "11 ", "#11 ", "b13 ", "13 "};

}  // namespace

const char* chord_type_label(int code) { return label_of(chord_types, code, "Chord???"); }

const char* tension_label(int flags)
{
    tension_buf[0] = '\0';
    for (int bit = 0; bit < 7; ++bit)
        if ((flags >> bit & 1) != 0)
            std::strncat(tension_buf, tension_pieces[bit],
                         sizeof tension_buf - 1 - std::strlen(tension_buf));
    return tension_buf;
}

const char* chord_label(int type, int tensions, int bass, int root)
{
    const char* t = tension_label(tensions);
    const char* k = chord_type_label(type);
    // The root's name is printed before the bass's rewrites pitch_class_buf.
    (void)format_into(chord_buf, sizeof chord_buf, "%s %s %s /", pitch_class_name(root), k, t);
    std::strncat(chord_buf, pitch_class_name(bass), sizeof chord_buf - 1 - std::strlen(chord_buf));
    return chord_buf;
}

}  // namespace pcgdump
