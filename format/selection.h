// What a run shows of the file: which of the three listings, and, within the program data,
// which programs, chosen by the labels the report prints for them or by their names. Every output
// form (the report, the JSON document, the page, the comparison) takes one and shows only what it
// chose.
#pragma once

#include <cstdint>

#include "format/program_label.h"

namespace pcgdump {

struct PcgFile;

// How many records a command line can choose one by one ("Dr7/72"), beyond its labels.
inline constexpr int max_chosen_records = 32;

// How many programs a command line can choose by their names.
inline constexpr int max_chosen_names = 32;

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
    // Programs chosen by their names, as typed: every record whose name matches one, whole and
    // in any case, blanks at its end aside (mark_named_programs finds them in a file).
    const char* name_chosen[max_chosen_names] = {};
    int name_chosen_count = 0;
};

// Marks the program records of an open file whose names match one of the selection's names;
// `keep` keeps the marks of the file marked before (the other side of a comparison), else they
// are cleared first. Reads the program-data section's names only.
void mark_named_programs(const Selection& selection, const PcgFile& file, bool keep);

// Answers whether the record at this index was marked by its name.
bool program_marked(std::int32_t index);

// Answers whether the selection's name at this place matched a record of the files marked.
bool name_matched(int chosen);

// Answers whether some name of the selection matched no record of the files marked.
bool name_unmatched(const Selection& selection);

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
inline bool shows_program(const Selection& selection, std::int32_t index)
{
    return selection.programs &&
           (!selection.by_label || selection.label_chosen[program_label_slot(index)] ||
            record_chosen(selection, index) ||
            (selection.name_chosen_count > 0 && program_marked(index)));
}

// Answers whether a file with count program records holds a record that carries the label in
// this slot: the first record to carry a label is the one at the index of its slot.
constexpr bool holds_label(int slot, std::int32_t count) { return slot < count; }

// Names on standard error every program that the selection asks for by its label, alone by its
// index, or by its name, and that no record of a file carries, with the file's path, and answers
// whether there was one. The file counts count program records, of which the first read could be
// read (fewer where the section ended early); a program among the records that could not be read is
// named as not in the part of the file that could be read.
bool report_missing_programs(const Selection& selection, const char* path, std::int32_t count,
                             std::int32_t read);

}  // namespace pcgdump
