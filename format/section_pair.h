// The section loop of a form over two open files at once (a comparison): the sections the
// selection chooses, in the order and with the record sizes print_sections walks them in, both
// files' records read side by side through a section reader each, and the bytes behind each
// section's last whole record read by the one tail reader. The loop reads; the printer only
// looks at what it is handed, and may pass over records both blocks hold.
//
//   bool section(const SectionPair& pair)              as a chosen section begins, before a read;
//                                                      false stops the loop
//   std::int32_t pass(SectionPair& pair, std::int32_t index)
//                                                      the index of the next record to hand on:
//                                                      index, or more when the printer took the
//                                                      records between from both readers
//   void ended(const SectionPair& pair, int side, std::int64_t bytes)
//                                                      a file's section ended early, after bytes
//   bool records(const SectionPair& pair, std::int32_t index,
//                const std::uint8_t* const (&records)[2], const int (&held)[2])
//                                                      a chosen place, each file's record there
//                                                      (null where it holds none) and how many of
//                                                      its bytes it holds; false stops the loop
//   void tails(const SectionPair& pair, const SectionTail (&tails)[2])
//                                                      the bytes behind the last whole records
//
// Side 0 is the first file, side 1 the second. The printer is a template parameter, as with
// print_sections: its calls are inlined, no virtual call and no heap.
#pragma once

#include <cstdint>
#include <cstring>

#include "format/pcg_file.h"
#include "format/section_printer.h"
#include "format/section_reader.h"
#include "format/selection.h"

namespace pcgdump {

// One section as both files have it, each read by a reader of its own.
struct SectionPair {
    FormSection side[2] = {};  // each file's, its count 0 for a size of 0 or less
    SectionReader reader[2];
    bool ended[2] = {};     // the file's section has ended early, and the printer was told
    std::int32_t last = 0;  // the places either file holds a whole record at
};

// Answers whether the selection chooses the record at this index of the section at this place
// of the directory; index -1 stands for the bytes behind the last whole record, which no
// program chosen by itself takes in.
constexpr bool pair_record_chosen(const Selection& selection, int number, std::int32_t index)
{
    if (number != 2) return section_chosen(selection, number);
    return index < 0 ? selection.programs && !selection.by_label : shows_program(selection, index);
}

namespace section_pair {

// Takes the next record of each file whose section holds one at this index into records, or
// null; a section that ends early there is told the printer, once, and the bytes of the record
// it cut off are counted in held.
template <class Printer>
void take_records(SectionPair& pair, std::int32_t index, const std::uint8_t* (&records)[2],
                  int (&held)[2], Printer& printer)
{
    for (int k = 0; k < 2; ++k) {
        records[k] = nullptr;
        held[k] = 0;
        if (index >= pair.side[k].count || pair.ended[k]) continue;
        records[k] = next_record(pair.reader[k]);
        if (records[k] != nullptr) {
            held[k] = static_cast<int>(pair.side[k].record_size);
            continue;
        }
        held[k] = static_cast<int>(pair.reader[k].outcome.partial);
        if (held[k] > 0) records[k] = partial_record(pair.reader[k]);
        pair.ended[k] = true;
        printer.ended(
            pair, k,
            std::int64_t{index} * static_cast<std::int64_t>(pair.side[k].record_size) + held[k]);
    }
}

// Reads the bytes behind both sections' last whole records, each file's where its section did
// not end before them, and hands them to the printer.
template <class Printer>
void take_tails(const PcgFile (&files)[2], SectionPair& pair, Printer& printer)
{
    SectionTail tails[2] = {};
    for (int k = 0; k < 2; ++k) {
        const FormSection& side = pair.side[k];
        tails[k] = SectionTail{nullptr, 0, true};
        if (pair.ended[k] || section_tail_size(side.section, side.record_size) == 0) continue;
        tails[k] = read_section_tail(pair.reader[k], files[k].stream, side.section,
                                     side.record_size, side.count);
        if (tails[k].whole) continue;
        printer.ended(pair, k,
                      std::int64_t{side.count} * static_cast<std::int64_t>(side.record_size) +
                          static_cast<std::int64_t>(tails[k].size));
    }
    printer.tails(pair, tails);
}

// Walks one section of both files, place by place as far as either goes; answers false when
// the printer stopped the loop.
template <class Printer>
bool print_pair(const PcgFile (&files)[2], int number, const Selection& selection,
                SectionBlock* const (&blocks)[2], Printer& printer)
{
    SectionPair pair{};
    for (int k = 0; k < 2; ++k) {
        pair.side[k] = form_section(files[k].header, number);
        if (pair.side[k].count < 0) pair.side[k].count = 0;
        if (pair.side[k].count > pair.last) pair.last = pair.side[k].count;
    }
    if (!printer.section(pair)) return false;
    for (int k = 0; k < 2; ++k)
        (void)start_section(pair.reader[k], *blocks[k], files[k].stream, pair.side[k].section,
                            pair.side[k].record_size, pair.side[k].count);
    for (std::int32_t index = 0; index < pair.last; ++index) {
        index = printer.pass(pair, index);
        if (index >= pair.last) break;
        if ((pair.ended[0] || index >= pair.side[0].count) &&
            (pair.ended[1] || index >= pair.side[1].count))
            break;
        const std::uint8_t* records[2];
        int held[2];
        take_records(pair, index, records, held, printer);
        if (pair_record_chosen(selection, number, index) &&
            !printer.records(pair, index, records, held))
            return false;
    }
    if (pair_record_chosen(selection, number, -1)) take_tails(files, pair, printer);
    return true;
}

}  // namespace section_pair

// Passes over the records from this index on that both files hold alike in their blocks, and
// answers how many: for a printer of differences, which has nothing to show of them, a stretch
// costs a memcmp and no record handed on.
inline std::int32_t pass_equal_records(SectionPair& pair, std::int32_t index)
{
    if (pair.ended[0] || pair.ended[1]) return 0;
    std::int32_t most = pair.side[0].count - index;
    for (int k = 0; k < 2; ++k) {
        if (records_held(pair.reader[k]) < most) most = records_held(pair.reader[k]);
        if (pair.side[k].count - index < most) most = pair.side[k].count - index;
    }
    const std::size_t size = pair.side[0].record_size;
    const std::uint8_t* const was = record_ahead(pair.reader[0]);
    const std::uint8_t* const now = record_ahead(pair.reader[1]);
    // In groups, so that a record that differs costs no more than its group's bytes again.
    constexpr std::int32_t group = 32;
    std::int32_t equal = 0;
    while (equal < most) {
        const std::int32_t take = most - equal < group ? most - equal : group;
        const std::size_t at = static_cast<std::size_t>(equal) * size;
        if (std::memcmp(was + at, now + at, static_cast<std::size_t>(take) * size) != 0) break;
        equal += take;
    }
    pass_records(pair.reader[0], equal);
    pass_records(pair.reader[1], equal);
    return equal;
}

// Hands the printer every section of the two files that the selection chooses, in the order
// print_sections walks one file's, each read through a block of each file's own (both readers
// are live at once); stops where the printer says.
template <class Printer>
void print_section_pairs(const PcgFile (&files)[2], const Selection& selection,
                         SectionBlock* const (&blocks)[2], Printer& printer)
{
    for (int number = 0; number < section_kinds; ++number)
        if (section_chosen(selection, number) &&
            !section_pair::print_pair(files, number, selection, blocks, printer))
            return;
}

}  // namespace pcgdump
