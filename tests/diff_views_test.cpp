// The comparison's other views of the same changes: the files named by --label in the heading,
// --stat's line for each record that changed, and a bit field's part named by its own label;
// and the command lines those options refuse.
#include <cstdint>
#include <string>
#include <utility>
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

// A file of four programs, their names in the names section too, and a drum kit of three
// entries, each program and entry told apart by its bytes.
struct Bank {
    std::vector<std::string> names{"Piano", "Organ", "Strings", "Brass"};
    std::vector<int> cutoffs{10, 20, 30, 40};
    std::vector<int> keys{36, 38, 40};
};

Bytes bank_bytes(const Bank& bank)
{
    PcgImage image;
    image.add_section(names_entry, name_records(bank.names));
    Bytes drums;
    for (const int key : bank.keys) {
        Bytes entry(22, 0);
        entry[2] = static_cast<std::uint8_t>(key);
        drums.insert(drums.end(), entry.begin(), entry.end());
    }
    image.add_section(drums_entry, drums);
    Bytes programs;
    for (std::size_t i = 0; i < bank.names.size(); ++i) {
        const Bytes record = program_bytes(bank.names[i], {{50, bank.cutoffs[i]}});
        programs.insert(programs.end(), record.begin(), record.end());
    }
    image.add_section(programs_entry, programs);
    return image.bytes;
}

// Checks the JSON form against the schema and the text form with the comparison's checker;
// skips where python3's jsonschema is missing.
void expect_agreeing_json(const std::string& json, const std::string& text)
{
    const TempFile document(Bytes(json.begin(), json.end()));
    const TempFile text_form(Bytes(text.begin(), text.end()));
    const ToolRun check = run_program(
        {"python3", diff_json_checker(), diff_schema(), document.path(), text_form.path()});
    if (check.status == 77 || check.status == 127) GTEST_SKIP() << check.out;
    EXPECT_EQ(check.status, 0) << check.out;
}

TEST(DiffViews, ARecordAtAnotherPlaceIsMovedOrCopiedNotChangedFieldByField)
{
    const Bank old_bank;
    Bank new_bank;
    // D11 and D12 swapped, names and records; D21 a copy of D13, which stays; drums #00 and #02
    // swapped; D14's cutoff changed, which no other record holds.
    std::swap(new_bank.names[0], new_bank.names[1]);
    std::swap(new_bank.cutoffs[0], new_bank.cutoffs[1]);
    new_bank.names[3] = "Strings";
    new_bank.cutoffs[3] = 30;
    std::swap(new_bank.keys[0], new_bank.keys[2]);
    const Bytes was = bank_bytes(old_bank);
    const Bytes now = bank_bytes(new_bank);
    const DiffRun text = run_diff(was, now);
    EXPECT_EQ(text.run.out, diff_file_lines(text.old_path, text.new_path) +
                                "\n"
                                "PROGRAM NAMES\n"
                                "names D12 moved to names D11\n"
                                "names D11 moved to names D12\n"
                                "names D13 copied to names D14\n"
                                "\n"
                                "DRUMKIT Dr7\n"
                                "Dr7 #02 moved to Dr7 #00\n"
                                "Dr7 #00 moved to Dr7 #02\n"
                                "\n"
                                "PROG D11 Organ\n"
                                "D12 moved to D11\n"
                                "\n"
                                "PROG D12 Piano\n"
                                "D11 moved to D12\n"
                                "\n"
                                "PROG D14 Strings\n"
                                "D13 copied to D14\n");
    EXPECT_EQ(text.run.status, 1);
    const DiffRun json = run_diff(was, now, true);
    const std::vector<std::string> objects = change_objects(json.run.out);
    ASSERT_EQ(objects.size(), 8U) << json.run.out;
    EXPECT_EQ(objects[3],
              R"(    {"change": "moved", "section": "drums", "index": 0, "where": "Dr7 #00", )"
              R"("kit": "Dr7", "slot": 0, "from_index": 2, "from": "Dr7 #02"},)");
    EXPECT_EQ(objects[7],
              R"(    {"change": "copied", "section": "programs", "index": 3, "where": "D14", )"
              R"("program": "D14", "name": "Strings", "from_index": 2, "from": "D13"})");
    expect_agreeing_json(json.run.out, text.run.out);
    const TempFile old_file(was);
    const TempFile new_file(now);
    const ToolRun stat = run_pcgdump({"--diff", "--stat", old_file.path(), new_file.path()});
    EXPECT_EQ(stat.out,
              " names D11 Organ      | moved from names D12\n"
              " names D12 Piano      | moved from names D11\n"
              " names D14 Strings    | copied from names D13\n"
              " Dr7 #00              | moved from Dr7 #02\n"
              " Dr7 #02              | moved from Dr7 #00\n"
              " D11 Organ            | moved from D12\n"
              " D12 Piano            | moved from D11\n"
              " D14 Strings          | copied from D13\n"
              " 8 records changed, 0 fields, 6 moved, 2 copied\n");
}

TEST(DiffViews, ARecordChangedAsWellAsMovedOrAddedIsNoMove)
{
    Bank old_bank;
    Bank new_bank;
    // D11 and D12 swapped, and the new D11 (Organ's record) changed too; D14, Brass, made a
    // copy of OLD's D11, and another copy added behind the last record, which is added.
    std::swap(new_bank.names[0], new_bank.names[1]);
    std::swap(new_bank.cutoffs[0], new_bank.cutoffs[1]);
    new_bank.cutoffs[0] = 21;
    new_bank.names[3] = "Piano";
    new_bank.cutoffs[3] = 10;
    new_bank.names.emplace_back("Piano");
    new_bank.cutoffs.push_back(10);
    old_bank.keys.clear();
    new_bank.keys.clear();
    const DiffRun text = run_diff(bank_bytes(old_bank), bank_bytes(new_bank));
    EXPECT_EQ(change_lines(text.run.out),
              (std::vector<std::string>{
                  "header names_size (PROGRAM NAMES): 40 -> 50",
                  "header drums_offset: 128 -> 138",
                  "header programs_offset: 128 -> 138",
                  "header programs_size (PROGRAM DATA): 656 -> 820",
                  "names D12 moved to names D11",
                  "names D11 moved to names D12",
                  // OLD's D11 is not there any more: a move to each place that holds it now.
                  "names D11 moved to names D14",
                  "names D15 added: \"Piano\"",
                  "D11 name (1: OSCILLATOR, PROG): \"Piano\" -> \"Organ\"",
                  "D11 osc1.vdf_cutoff (2: VDF 1, Cutoff): 10 -> 21",
                  "D11 moved to D12",
                  "D11 moved to D14",
                  "D15 added: \"Piano\"",
              }));
}

TEST(DiffViews, MovesAreToldForAsManyPlacesAsTheTableHoldsAndTheRestFieldByField)
{
    // 4100 drum entries, each its own sound; NEW holds them one place on, the first last: every
    // place differs, and every record stands whole at another place. The comparison keeps room
    // for 4096 places, so that its memory stays the same whatever the file's size.
    constexpr int entries = 4100;
    Bytes was;
    for (int i = 0; i < entries; ++i) {
        Bytes entry(22, 0);
        entry[0] = static_cast<std::uint8_t>(i & 0xFF);
        entry[1] = static_cast<std::uint8_t>(i >> 8);
        was.insert(was.end(), entry.begin(), entry.end());
    }
    Bytes now(was.begin() + 22, was.end());
    now.insert(now.end(), was.begin(), was.begin() + 22);
    PcgImage old_image;
    old_image.add_section(drums_entry, was);
    PcgImage new_image;
    new_image.add_section(drums_entry, now);
    const DiffRun d = run_diff(old_image.bytes, new_image.bytes);
    const std::vector<std::string> lines = change_lines(d.run.out);
    ASSERT_EQ(lines.size(), 4100U) << d.run.out.substr(0, 2000);
    EXPECT_EQ(lines[0], "Dr7 #01 moved to Dr7 #00");
    // The table holds the places 0 to 4095 (Dr75 #15: 68 kits of 60, and 15). The record that
    // the last of them holds now came from a place behind them, whose fate the table does not
    // know: it is compared field by field, as are the places behind it (the sound shown one
    // less than its code, "---" for 0).
    EXPECT_EQ(lines[4094], "Dr75 #15 moved to Dr75 #14");
    EXPECT_EQ(lines[4095], "Dr75 #15 sound_plus_one: 4094 -> 4095");
    EXPECT_EQ(lines[4096], "Dr75 #16 sound_plus_one: 4095 -> 4096");
    EXPECT_EQ(lines[4099], "Dr75 #19 sound_plus_one: 4098 -> ---");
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
