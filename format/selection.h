// What a run shows of the file: which of the three listings, and, within the program data,
// which programs, chosen by the labels the report prints for them. Every output form (the
// report, the JSON document, the page, the comparison) takes one and shows only what it chose.
#pragma once

#include <cstdint>

namespace pcgdump {

// The labels a program record can carry: D11 to D88 for the 64 normal programs, then the eight
// that the drum programs' numbering runs through (Dr7, Dr8, Dr9, Dr:, Dr;, Dr<, Dr=, Dr>), which
// repeat every eight records.
inline constexpr int program_label_count = 72;

struct Selection {
    bool names = true;     // the program-name listing
    bool drums = true;     // the drum-kit listing
    bool programs = true;  // the program-data listing
    // When set, the program data shows only the records whose label is chosen below; their
    // listing's title stays as the full report prints it.
    bool by_label = false;
    bool label_chosen[program_label_count] = {};
};

// Answers the place among the 72 labels of the label that the program at this index carries.
constexpr int program_label_slot(std::int32_t index)
{
    return index < 64 ? static_cast<int>(index) : 64 + static_cast<int>(index % 8);
}

// Answers the place among the 72 labels of a program label as the report prints it ("D23",
// "Dr7", "Dr:"), or -1 when the text is none of them: the command line names programs this way.
constexpr int program_label_slot(const char* label)
{
    if (label[0] != 'D' || label[1] == '\0' || label[2] == '\0' || label[3] != '\0') return -1;
    if (label[1] == 'r') return label[2] >= '7' && label[2] <= '>' ? 64 + (label[2] - '7') : -1;
    if (label[1] < '1' || label[1] > '8' || label[2] < '1' || label[2] > '8') return -1;
    return (label[1] - '1') * 8 + (label[2] - '1');
}

// Answers whether the program data shows the record at this index.
constexpr bool shows_program(const Selection& selection, std::int32_t index)
{
    return selection.programs &&
           (!selection.by_label || selection.label_chosen[program_label_slot(index)]);
}

}  // namespace pcgdump
