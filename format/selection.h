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

// How many records a command line can choose one by one ("Dr7/72"), beyond its labels.
inline constexpr int max_chosen_records = 32;

struct Selection {
    bool names = true;     // the program-name listing
    bool drums = true;     // the drum-kit listing
    bool programs = true;  // the program-data listing
    // When set, the program data shows only the records whose label is chosen below; their
    // listing's title stays as the full report prints it.
    bool by_label = false;
    bool label_chosen[program_label_count] = {};
    // Records chosen alone by their index, where a label names several records of a file.
    std::int32_t record_chosen[max_chosen_records] = {};
    int record_chosen_count = 0;
};

// Answers the place among the 72 labels of the label that the program at this index carries.
constexpr int program_label_slot(std::int32_t index)
{
    return index < 64 ? static_cast<int>(index) : 64 + static_cast<int>(index % 8);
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
        return label[2] >= '7' && label[2] <= '>' ? 64 + (label[2] - '7') : -1;
    if (label[1] < '1' || label[1] > '8' || label[2] < '1' || label[2] > '8') return -1;
    return (label[1] - '1') * 8 + (label[2] - '1');
}

// Answers the index of the one record that a label with its index names, as the comparison
// writes a record whose label repeats ("Dr7/72", in any case), or -1 when the text is no such
// pair or the record at that index carries another label.
constexpr std::int32_t program_record_index(const char* text)
{
    char label[4] = {};
    int at = 0;
    for (; at < 3 && text[at] != '\0' && text[at] != '/'; ++at) label[at] = text[at];
    if (text[at] != '/' || text[at + 1] == '\0') return -1;
    const int slot = program_label_slot(label);
    if (slot < 0) return -1;
    std::int32_t index = 0;
    for (const char* digit = text + at + 1; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9' || index > 99999999) return -1;
        index = index * 10 + (*digit - '0');
    }
    if (text[at + 1] == '0' && text[at + 2] != '\0') return -1;  // no leading zeros
    return program_label_slot(index) == slot ? index : -1;
}

// Answers whether the selection chooses the record at this index alone, by its index.
constexpr bool record_chosen(const Selection& selection, std::int32_t index)
{
    for (int i = 0; i < selection.record_chosen_count; ++i)
        if (selection.record_chosen[i] == index) return true;
    return false;
}

// Answers whether the program data shows the record at this index.
constexpr bool shows_program(const Selection& selection, std::int32_t index)
{
    return selection.programs &&
           (!selection.by_label || selection.label_chosen[program_label_slot(index)] ||
            record_chosen(selection, index));
}

}  // namespace pcgdump
