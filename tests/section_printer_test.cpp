// The one section loop of the forms: the sections a selection chooses in the file's order, the
// programs it leaves out passed over, the drum entries in their kits, the names limited where a
// form lists only some, and each section's outcome as its reader saw it.
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/pcg_file.h"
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
