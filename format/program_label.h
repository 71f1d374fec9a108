// The programs' numbers as the keyboard shows them, which every form prints and the command
// line chooses by: facts of the format, not of any one listing.
#pragma once

#include <cstdint>

namespace pcgdump {

// The normal programs, D11 to D88, are the indices 0 to 63; the drum programs follow them.
inline constexpr std::int32_t normal_program_count = 64;

// The labels a program record can carry: D11 to D88 for the 64 normal programs, then the eight
// that the drum programs' numbering runs through (Dr7, Dr8, Dr9, Dr:, Dr;, Dr<, Dr=, Dr>), which
// repeat every eight records.
inline constexpr int program_label_count = normal_program_count + 8;

// Answers the keyboard's three-character program number for a program index: D11 to D88 for
// the indices 0 to 63, Dr7 and Dr8 for the two drum programs that follow them. The text lives
// in a static buffer that the next call rewrites, which the output layer's formatter may read
// to its whole string allowance.
const char* program_label(std::int32_t index);

// Answers the place among the 72 labels of the label that the program at this index carries.
constexpr int program_label_slot(std::int32_t index)
{
    return index < normal_program_count ? static_cast<int>(index)
                                        : normal_program_count + static_cast<int>(index % 8);
}

// Answers the upper-case form of an ASCII letter, and any other character as it stands.
constexpr char upper_case(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Answers the place among the 72 labels of a program label as the report prints it ("D23",
// "Dr7", "Dr:"), in any case ("d23", "DR7"), or -1 when the text is none of them: the command
// line names programs this way.
constexpr int program_label_slot(const char* label)
{
    if (upper_case(label[0]) != 'D' || label[1] == '\0' || label[2] == '\0' || label[3] != '\0')
        return -1;
    if (upper_case(label[1]) == 'R')
        return label[2] >= '7' && label[2] <= '>' ? normal_program_count + (label[2] - '7') : -1;
    if (label[1] < '1' || label[1] > '8' || label[2] < '1' || label[2] > '8') return -1;
    return (label[1] - '1') * 8 + (label[2] - '1');
}

}  // namespace pcgdump
