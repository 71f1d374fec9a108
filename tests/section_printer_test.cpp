// The one section loop of the forms: the sections a selection chooses in the file's order, the
// programs it leaves out passed over, the drum entries in their kits, the names limited where a
// form lists only some, and each section's outcome as its reader saw it; and its two-file form,
// both files' records side by side, a section that ends early in one, and both sections' tails.
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/pcg_file.h"
#include "format/section_pair.h"
#include "format/section_printer.h"
#include "tests/pcg_image.h"

using namespace pcgdump;

namespace {

// Writes each call of the loop as a word: "<" and ">" for begin and end, "N", "D" or "P" as a
// section begins, a record's index, "[7" and "]" for a kit, "e" and a slot for an entry, and
// "/read of wanted" as a section ends, with "!" where it is not complete.
class LoopTrace {
public:
    [[nodiscard]] const std::string& words() const { return text; }

    void begin() { text += "<"; }
    void section(const FormSection& section)
    {
        text += " " + std::string(1, "NDP"[section.number]);
    }
    void record(const FormSection& /*section*/, std::int32_t index, const std::uint8_t* bytes)
    {
        text += " " + std::to_string(index);
        if (bytes[0] != 'A' + index % 26) text += "?";  // the record's own bytes
    }
    void begin_kit(std::int32_t kit) { text += " [" + std::to_string(kit); }
    void entry(std::int32_t /*index*/, KitPlace place, const std::uint8_t* /*bytes*/)
    {
        text += " e" + std::to_string(place.slot);
    }
    void end_kit() { text += "]"; }
    SectionOutcome end_section(const FormSection& /*section*/, const SectionReader& reader)
    {
        text += " /" + std::to_string(reader.outcome.read) + " of " +
                std::to_string(reader.outcome.wanted);
        if (!complete(reader.outcome)) text += "!";
        return reader.outcome;
    }
    void end(const FileOutcome& /*outcome*/) { text += " >"; }

private:
    std::string text;
};

// A file of four names, two drum entries and three programs (of which the file holds the
// first two and a half when cut), each record's first byte a letter of its index.
Bytes loop_file(bool cut)
{
    PcgImage image;
    image.add_section(names_entry, name_records({"A", "B", "C", "D"}));
    image.add_section(drums_entry, Bytes(2 * std::size_t{drum_entry_size}, 0));
    Bytes programs;
    for (const char* name : {"A", "B", "C"}) {
        const Bytes record = program_bytes(name);
        programs.insert(programs.end(), record.begin(), record.end());
    }
    if (cut) programs.resize(programs.size() - program_record_size / 2);
    image.add_section(programs_entry, programs);
    if (cut)
        image.section(programs_entry,
                      static_cast<std::int32_t>(image.bytes.size() - programs.size()),
                      3 * program_record_size);
    return image.bytes;
}

struct LoopCase {
    const char* what;
    bool names, drums, programs;
    const char* label;  // a program chosen by its label, or null for all
    std::int32_t names_limit;
    bool cut;
    const char* trace;
};

// Names a case by what it holds, in a failure's message.
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.what; }

class SectionLoop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(SectionLoop, HandsThePrinterTheChosenSectionsInTheFilesOrder)
{
    const LoopCase& c = GetParam();
    const TempFile file(loop_file(c.cut));
    PcgFile input;
    input.path = file.path().c_str();
    input.stream = std::fopen(input.path, "rb");
    ASSERT_NE(input.stream, nullptr);
    ASSERT_EQ(is_pcg_file(input.stream, &input.header), 1);
    Selection selection;
    selection.names = c.names;
    selection.drums = c.drums;
    selection.programs = c.programs;
    if (c.label != nullptr) {
        selection.by_label = true;
        selection.label_chosen[program_label_slot(c.label)] = true;
    }
    SectionBlock block{};
    LoopTrace trace;
    const FileOutcome outcome = print_sections(input, selection, block, trace, c.names_limit);
    (void)std::fclose(input.stream);
    EXPECT_EQ(trace.words(), c.trace);
    EXPECT_EQ(outcome.names_shown, c.names);
    EXPECT_EQ(outcome.programs_shown, c.programs);
    EXPECT_EQ(complete(outcome), !c.cut || !c.programs);
}

constexpr std::int32_t all = INT32_MAX;

INSTANTIATE_TEST_SUITE_P(
    Selections, SectionLoop,
    ::testing::Values(LoopCase{"everything", true, true, true, nullptr, all, false,
                               "< N 0 1 2 3 /4 of 4 D [7 e0 e1] /2 of 2 P 0 1 2 /3 of 3 >"},
                      LoopCase{"names limited", true, false, false, nullptr, 2, false,
                               "< N 0 1 /2 of 2 >"},
                      LoopCase{"the programs alone", false, false, true, nullptr, all, false,
                               "< P 0 1 2 /3 of 3 >"},
                      // The programs left out are read and passed over: the outcome counts them.
                      LoopCase{"one program by its label", false, false, true, "D12", all, false,
                               "< P 1 /3 of 3 >"},
                      LoopCase{"a cut section", false, true, true, "D13", all, true,
                               "< D [7 e0 e1] /2 of 2 P /2 of 3! >"},
                      LoopCase{"no section", false, false, false, nullptr, all, false, "< >"}),
    [](const ::testing::TestParamInfo<LoopCase>& test) {
        std::string name = test.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

}  // namespace

namespace {

// Writes each call of the two-file loop as a word: "N", "D" or "P" and both files' record
// counts as a section begins, "index:held,held" for the records handed on (with "?" where a
// record's bytes are not its own), "end1@bytes" where a file's section ends early, and
// "t" and both tails' sizes, with a tail's bytes in brackets.
class PairTrace {
public:
    PairTrace(bool pass_equal, std::int32_t stop_at) : passes(pass_equal), stop(stop_at) {}

    [[nodiscard]] const std::string& words() const { return text; }

    bool section(const SectionPair& pair)
    {
        text += " " + std::string(1, "NDP"[pair.side[0].number]) +
                std::to_string(pair.side[0].count) + "," + std::to_string(pair.side[1].count);
        return true;
    }
    std::int32_t pass(SectionPair& pair, std::int32_t index) const
    {
        return passes ? index + pass_equal_records(pair, index) : index;
    }
    void ended(const SectionPair& /*pair*/, int side, std::int64_t bytes)
    {
        text += " end" + std::to_string(side) + "@" + std::to_string(bytes);
    }
    bool records(const SectionPair& pair, std::int32_t index,
                 const std::uint8_t* const (&records)[2], const int (&held)[2])
    {
        text += " " + std::to_string(index) + ":" + std::to_string(held[0]) + "," +
                std::to_string(held[1]);
        for (int k = 0; k < 2; ++k)
            if ((records[k] == nullptr) != (held[k] == 0) ||
                (records[k] != nullptr && pair.side[k].number != 1 &&
                 records[k][0] != 'A' + index % 26))
                text += "?";
        return index != stop;
    }
    void tails(const SectionPair& /*pair*/, const SectionTail (&tails)[2])
    {
        text += " t" + std::to_string(tails[0].size) + "," + std::to_string(tails[1].size);
        for (const SectionTail& tail : tails)
            if (tail.size > 0) text += "[" + std::string(tail.bytes, tail.bytes + tail.size) + "]";
    }

private:
    std::string text;
    bool passes;
    std::int32_t stop;
};

// A file of these names, with these bytes behind the last name record, two drum entries, and
// programs named A, B, C, ... (the last cut short by half when cut, the directory still
// giving its whole size).
Bytes pair_file(const std::vector<std::string>& names, const std::string& name_tail, int programs,
                bool cut)
{
    PcgImage image;
    Bytes name_bytes = name_records(names);
    name_bytes.insert(name_bytes.end(), name_tail.begin(), name_tail.end());
    image.add_section(names_entry, name_bytes);
    image.add_section(drums_entry, Bytes(2 * std::size_t{drum_entry_size}, 0));
    Bytes records;
    for (int i = 0; i < programs; ++i) {
        const Bytes record = program_bytes(std::string(1, static_cast<char>('A' + i)));
        records.insert(records.end(), record.begin(), record.end());
    }
    if (cut) records.resize(records.size() - program_record_size / 2);
    image.add_section(programs_entry, records);
    if (cut)
        image.section(programs_entry,
                      static_cast<std::int32_t>(image.bytes.size() - records.size()),
                      programs * program_record_size);
    return image.bytes;
}

struct PairCase {
    const char* what;
    std::vector<std::string> names[2];
    const char* name_tails[2];
    int programs[2];
    bool cut[2];
    bool names_shown, drums_shown, programs_shown;
    const char* label;  // a program chosen by its label, or null for all
    bool pass_equal;    // the printer passes over the records both blocks hold alike
    std::int32_t stop_at;
    const char* trace;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.what; }

class SectionPairLoop : public ::testing::TestWithParam<PairCase> {};

TEST_P(SectionPairLoop, HandsThePrinterBothFilesRecordsSideBySide)
{
    const PairCase& c = GetParam();
    const TempFile files[2] = {
        TempFile(pair_file(c.names[0], c.name_tails[0], c.programs[0], c.cut[0])),
        TempFile(pair_file(c.names[1], c.name_tails[1], c.programs[1], c.cut[1]))};
    PcgFile inputs[2];
    for (int k = 0; k < 2; ++k) {
        inputs[k].path = files[k].path().c_str();
        inputs[k].stream = std::fopen(inputs[k].path, "rb");
        ASSERT_NE(inputs[k].stream, nullptr);
        ASSERT_EQ(is_pcg_file(inputs[k].stream, &inputs[k].header), 1);
    }
    Selection selection;
    selection.names = c.names_shown;
    selection.drums = c.drums_shown;
    selection.programs = c.programs_shown;
    if (c.label != nullptr) {
        selection.by_label = true;
        selection.label_chosen[program_label_slot(c.label)] = true;
    }
    SectionBlock blocks[2] = {};
    SectionBlock* const block_places[2] = {&blocks[0], &blocks[1]};
    PairTrace trace(c.pass_equal, c.stop_at);
    print_section_pairs(inputs, selection, block_places, trace);
    for (const PcgFile& input : inputs) (void)std::fclose(input.stream);
    EXPECT_EQ(trace.words(), c.trace);
}

const std::vector<std::string> four_names = {"A", "B", "C", "D"};
const std::vector<std::string> three_names = {"A", "B", "C"};

INSTANTIATE_TEST_SUITE_P(
    Selections, SectionPairLoop,
    ::testing::Values(
        PairCase{"everything",
                 {four_names, three_names},
                 {"", ""},
                 {2, 3},
                 {false, false},
                 true,
                 true,
                 true,
                 nullptr,
                 false,
                 -1,
                 " N4,3 0:10,10 1:10,10 2:10,10 3:10,0 t0,0 D2,2 0:22,22 1:22,22 t0,0"
                 " P2,3 0:164,164 1:164,164 2:0,164 t0,0"},
        // Equal records in both blocks are taken by the printer: the loop goes on behind them.
        // Before the first read the blocks hold nothing, so the first record is handed on.
        PairCase{"equal records passed over",
                 {four_names, three_names},
                 {"", ""},
                 {3, 3},
                 {false, false},
                 true,
                 false,
                 true,
                 nullptr,
                 true,
                 -1,
                 " N4,3 0:10,10 3:10,0 t0,0 P3,3 0:164,164 t0,0"},
        // The bytes behind the last whole record: as many as each file holds.
        PairCase{"the tails of the names",
                 {four_names, four_names},
                 {"xyz", "q"},
                 {0, 0},
                 {false, false},
                 true,
                 false,
                 false,
                 nullptr,
                 true,
                 -1,
                 " N4,4 0:10,10 t3,1[xyz][q]"},
        // The cut record is handed on with the bytes that came; its file's section is not read
        // again.
        PairCase{"a section that ends early",
                 {four_names, four_names},
                 {"", ""},
                 {3, 3},
                 {true, false},
                 false,
                 false,
                 true,
                 nullptr,
                 false,
                 -1,
                 " P3,3 0:164,164 1:164,164 end0@410 2:82,164 t0,0"},
        // The programs left out are read and passed over; the tail goes with no single program.
        PairCase{"one program by its label",
                 {four_names, four_names},
                 {"", ""},
                 {3, 3},
                 {false, false},
                 true,
                 true,
                 true,
                 "D12",
                 false,
                 -1,
                 " N4,4 0:10,10 1:10,10 2:10,10 3:10,10 t0,0 D2,2 0:22,22 1:22,22 t0,0 P3,3"
                 " 1:164,164"},
        // A printer that stops (its output failed) ends the loop: no tail, no other section.
        PairCase{"stopped by the printer",
                 {four_names, four_names},
                 {"ab", "ab"},
                 {3, 3},
                 {false, false},
                 true,
                 true,
                 true,
                 nullptr,
                 false,
                 1,
                 " N4,4 0:10,10 1:10,10"}),
    [](const ::testing::TestParamInfo<PairCase>& test) {
        std::string name = test.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

}  // namespace
