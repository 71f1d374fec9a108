// The comparison's other views of the same changes: the files named by --label in the heading,
// --stat's line for each record that changed, and a bit field's part named by its own label;
// and the command lines those options refuse.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/pcg_format.h"
#include "tests/diff_support.h"
#include "tests/pcg_image.h"
#include "tests/run_tool.h"

namespace {

using namespace pcgdump;

// A file of one name record and one program record, the program's bytes over its fill.
Bytes one_program(const std::vector<std::pair<int, int>>& bytes)
{
    PcgImage image;
    image.add_section(names_entry, name_records({"Organ"}));
    image.add_section(programs_entry, program_bytes("Organ", bytes));
    return image.bytes;
}

TEST(DiffViews, LabelsNameTheFilesInTheHeadingOfBothForms)
{
    const TempFile old_file(small_pair_old());
    const TempFile new_file(small_pair_new());
    const ToolRun text = run_pcgdump({"--diff", "--label", "backup (Monday)", "--label=today",
                                      old_file.path(), new_file.path()});
    EXPECT_EQ(text.out.substr(0, text.out.find("\n\n")), "--- backup (Monday)\n+++ today");
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err, "");
    const ToolRun json = run_pcgdump({"--diff", "--json", "--label", "backup (Monday)", "--label",
                                      "today", old_file.path(), new_file.path()});
    EXPECT_EQ(json.out.substr(0, json.out.find("\"changes\"")),
              "{\n  \"old\": \"backup (Monday)\",\n  \"new\": \"today\",\n  ");
    EXPECT_EQ(json.status, 1);
    // One label names the old file alone; the new keeps its path.
    const ToolRun one = run_pcgdump({"--diff", "--label", "old", old_file.path(), new_file.path()});
    EXPECT_EQ(one.out.substr(0, one.out.find("\n\n")), "--- old\n+++ " + new_file.path());
    // The messages on standard error keep naming the files by their paths.
    const ToolRun missing = run_pcgdump(
        {"--diff", "--label", "a", "--label", "b", old_file.path(), old_file.path() + ".none"});
    EXPECT_EQ(missing.err, old_file.path() + ".none: No such file or directory\n");
    EXPECT_EQ(missing.status, 2);
}

TEST(DiffViews, StatPrintsALineForEachRecordChangedAndTheCounts)
{
    const DiffRun plain = run_diff(small_pair_old(), small_pair_new());
    const TempFile old_file(small_pair_old());
    const TempFile new_file(small_pair_new());
    const ToolRun stat = run_pcgdump({"--diff", "--stat", old_file.path(), new_file.path()});
    EXPECT_EQ(stat.out,
              " header               | 1 field\n"
              " names D12 Bravo      | 1 field\n"
              " Dr7 #00              | 1 field\n"
              " D11 Organ            | 2 fields\n"
              " D13 NewPad           | added\n"
              " 5 records changed, 5 fields, 1 added\n");
    EXPECT_EQ(stat.err, "");
    // The status is the comparison's.
    EXPECT_EQ(stat.status, plain.run.status);
    // A record that only OLD holds is removed; files that hold the same bytes print nothing.
    const ToolRun removed =
        run_pcgdump({"--diff", "--stat", "--programs", new_file.path(), old_file.path()});
    EXPECT_EQ(removed.out,
              " D11 Organ            | 2 fields\n"
              " D13 NewPad           | removed\n"
              " 2 records changed, 2 fields, 1 removed\n");
    const ToolRun same = run_pcgdump({"--diff", "--stat", old_file.path(), old_file.path()});
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(same.status, 0);
}

TEST(DiffViews, ABitFieldsPartIsNamedByItsOwnLabel)
{
    // Oscillator 1's block starts at 40: its keyboard-tracking time signs at 78, its velocity
    // time signs at 79.
    const DiffRun d = run_diff(one_program({{11, 0x00}, {29, 0x00}, {78, 0x00}, {79, 0x00}}),
                               one_program({{11, 0x03}, {29, 0x20}, {78, 0x01}, {79, 0x08}}));
    EXPECT_EQ(change_lines(d.run.out),
              (std::vector<std::string>{
                  "D11 voice_flags.mono (1: OSCILLATOR, Mono/Polyphonic): Poly -> Mono",
                  "D11 voice_flags.hold (1: OSCILLATOR, Hold): Off -> On",
                  "D11 mg_flags.osc (7: VDF MG/JS, OSC:): OFF -> ON",
                  "D11 osc1.vdf_kbd_time_signs.at (2: VDF 1, KBD Track: Time AT:): 0 -> +",
                  "D11 osc1.vdf_vel_time_signs.rt (2: VDF 1, Vel.Sense: Time RT:): 0 -> +",
              }));
    const DiffRun json = run_diff(one_program({{11, 0x00}}), one_program({{11, 0x02}}), true);
    const std::vector<std::string> objects = change_objects(json.run.out);
    ASSERT_EQ(objects.size(), 1U) << json.run.out;
    EXPECT_NE(objects[0].find(R"("field": "voice_flags.hold", "offset": 11, "block": )"
                              R"("1: OSCILLATOR", "report_label": "Hold", )"),
              std::string::npos)
        << objects[0];
}

TEST(DiffViews, CommandLinesTheOptionsRefuse)
{
    const TempFile file(small_pair_old());
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--label", "a", file.path()},
         "pcgdump: --label goes with --diff; try 'pcgdump --help'\n"},
        {{"--stat", file.path()}, "pcgdump: --stat goes with --diff; try 'pcgdump --help'\n"},
        {{"--diff", "--json", "--stat", file.path(), file.path()},
         "pcgdump: --stat is a form of the text comparison and does not go with --json; try "
         "'pcgdump --help'\n"},
        {{"--diff", "--label", "a", "--label", "b", "--label", "c", file.path(), file.path()},
         "pcgdump: a third --label 'c'; --label names OLD, then NEW; try 'pcgdump --help'\n"},
        {{"--label"}, "pcgdump: option '--label' needs an argument; try 'pcgdump --help'\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_pcgdump(c.args);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(run.err, c.err) << what;
    }
}

}  // namespace
