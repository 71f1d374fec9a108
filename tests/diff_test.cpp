// `pcgdump --diff OLD NEW` end to end: the text and JSON forms of a small pair typed by hand,
// files against themselves, records in one file only, the bytes behind a section's last record,
// names with bytes that need escaping, sections that end early, every damaged file of the
// fuzzers' corpus against the demo, and the files and command lines that make no comparison.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "format/pcg_format.h"
#include "tests/diff_support.h"
#include "tests/pcg_image.h"
#include "tests/run_tool.h"
#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

// The text as a file, for the JSON checker.
Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Checks a JSON document against the schema, and against the text form of the same comparison
// where one is given; skips when python3's jsonschema is missing.
void expect_valid_json(const std::string& json, const std::string& text = "")
{
    // Both temporary files live until the checker has run, since they are locals of this function.
    // The text form is written even when it is empty, but its path is passed on just when there is
    // text to compare.
    const TempFile document(bytes_of(json));
    const TempFile text_form(bytes_of(text));
    std::vector<std::string> argv{"python3", diff_json_checker(), diff_schema(), document.path()};
    if (!text.empty()) argv.push_back(text_form.path());
    // A skip here returns from this helper, not from the calling test, which is why the callers
    // make this check their last step. Expectations that failed before it still fail the test.
    const ToolRun check = run_program(argv);
    // The checker skips without jsonschema; a test built for Windows cannot start it, a program
    // of the build machine (the tool's --diff --json is checked against the build machine's
    // there, byte for byte, by the platforms' agreement test).
    if (check.status == 77) GTEST_SKIP() << check.out;
    if (check.status == 127)
        GTEST_SKIP() << check.out << ", a program of the build machine, from a test built for "
                     << test_platform;
    EXPECT_EQ(check.status, 0) << check.out;
}

// The whole output is compared, so the order of sections, the blank line before each heading and
// the absence of unchanged records are all fixed by this test.
TEST(Diff, TheSmallPairAsText)
{
    const DiffRun d = run_diff(small_pair_old(), small_pair_new());
    // The program section grows by one record of 164 bytes: 2 * 164 = 328 and 3 * 164 = 492. The
    // new program therefore shows twice, as a header field and as an added record. Within D11 the
    // fields come in the order of their offsets, 50 before 86.
    EXPECT_EQ(d.run.out, diff_file_lines(d.old_path, d.new_path) +
                             "\n"
                             "HEADER\n"
                             "header programs_size (PROGRAM DATA): 328 -> 492\n"
                             "\n"
                             "PROGRAM NAMES\n"
                             "names D12 name: \"Beta\" -> \"Bravo\"\n"
                             "\n"
                             "DRUMKIT Dr7\n"
                             "Dr7 #00 key: C2 -> D2\n"
                             "\n"
                             "PROG D11 Organ\n"
                             "D11 osc1.vdf_cutoff (2: VDF 1, Cutoff): 40 -> 45\n"
                             "D11 osc1.pan (1: OSCILLATOR, Pan=): R03 -> CNT\n"
                             "\n"
                             "PROG D13 NewPad\n"
                             "D13 added: \"NewPad\"\n");
    EXPECT_EQ(d.run.err, "");
    // Status 1 means that the files were compared and differ; 0 stands for no difference and 2 for
    // no comparison.
    EXPECT_EQ(d.run.status, 1);
}

TEST(Diff, TheSmallPairAsJson)
{
    const DiffRun d = run_diff(small_pair_old(), small_pair_new(), true);
    // Both changes of D11 carry the same identifying members, so they are spelled once here. The
    // index counts a section's records from 0: D11 is 0 and the added D13 is 2.
    const std::string program = R"("section": "programs", "index": 0, "where": "D11", )"
                                R"("program": "D11", "name": "Organ", )";
    // A value is the raw number stored in the file, and its label is what the text form prints in
    // its place: pan 18 is R03 and 15 is CNT. The label is null where the text prints the value
    // itself, as with the cutoff's 40 and 45. An added record has no field, old or new member.
    EXPECT_EQ(
        d.run.out,
        "{\n"
        "  \"old\": \"" +
            d.old_path +
            "\",\n"
            "  \"new\": \"" +
            d.new_path +
            "\",\n"
            "  \"changes\": [\n"
            R"(    {"change": "changed", "section": "header", "index": 0, "where": "header", )"
            R"("field": "programs_size", "offset": 60, "block": "", "report_label": "PROGRAM DATA", )"
            R"("old": {"value": 328, "label": null}, "new": {"value": 492, "label": null}},)"
            "\n"
            R"(    {"change": "changed", "section": "names", "index": 1, "where": "names D12", )"
            R"("program": "D12", "field": "name", "offset": 0, "block": "", "report_label": "", )"
            R"("old": {"value": "Beta", "label": null}, "new": {"value": "Bravo", "label": null}},)"
            "\n"
            R"(    {"change": "changed", "section": "drums", "index": 0, "where": "Dr7 #00", )"
            R"("kit": "Dr7", "slot": 0, "field": "key", "offset": 2, "block": "", "report_label": "", )"
            R"("old": {"value": 36, "label": "C2"}, "new": {"value": 38, "label": "D2"}},)"
            "\n"
            R"(    {"change": "changed", )" +
            program +
            R"("field": "osc1.vdf_cutoff", "offset": 50, "block": "2: VDF 1", "report_label": "Cutoff", )"
            R"("old": {"value": 40, "label": null}, "new": {"value": 45, "label": null}},)"
            "\n"
            R"(    {"change": "changed", )" +
            program +
            R"("field": "osc1.pan", "offset": 86, "block": "1: OSCILLATOR", "report_label": "Pan=", )"
            R"("old": {"value": 18, "label": "R03"}, "new": {"value": 15, "label": "CNT"}},)"
            "\n"
            R"(    {"change": "added", "section": "programs", "index": 2, "where": "D13", )"
            R"("program": "D13", "name": "NewPad"})"
            "\n"
            "  ],\n"
            "  \"ended_early\": [],\n"
            "  \"differ\": true\n"
            "}\n");
    EXPECT_EQ(d.run.err, "");
    EXPECT_EQ(d.run.status, 1);
    // One run prints one form, so the text for the cross-check comes from a second comparison of
    // the same bytes.
    expect_valid_json(d.run.out, run_diff(small_pair_old(), small_pair_new()).run.out);
}

TEST(Diff, AFileAgainstItselfOrACopyPrintsNothing)
{
    // Here both arguments are the same path; the next run compares two files that merely hold
    // equal bytes, so the empty output cannot come from comparing paths.
    const ToolRun itself = run_pcgdump({"--diff", demo_path(), demo_path()});
    EXPECT_EQ(itself.out, "");
    EXPECT_EQ(itself.err, "");
    EXPECT_EQ(itself.status, 0);

    const DiffRun copy = run_diff(demo_bytes(), demo_bytes());
    EXPECT_EQ(copy.run.out, "");
    EXPECT_EQ(copy.run.err, "");
    EXPECT_EQ(copy.run.status, 0);

    // Unlike the text form, JSON prints a complete document for equal files, with empty lists and
    // differ false, so a program reading it has something to parse in either case.
    const DiffRun json = run_diff(demo_bytes(), demo_bytes(), true);
    EXPECT_EQ(json.run.out, "{\n  \"old\": \"" + json.old_path + "\",\n  \"new\": \"" +
                                json.new_path +
                                "\",\n  \"changes\": [],\n  \"ended_early\": [],\n"
                                "  \"differ\": false\n}\n");
    EXPECT_EQ(json.run.status, 0);
}

// The same file with its sections laid elsewhere compares the same but for the directory.
TEST(Diff, SectionsMovedInTheFileShowAsTheirOffsetsAndTheBytesBeforeThem)
{
    PcgImage moved;
    // The filler goes in before the section is added, which pushes the names from offset 88, right
    // behind the header, to 100.
    moved.append(Bytes(12, 0xEE));
    const Bytes names = name_records({"Alpha"});
    moved.add_section(names_entry, names);
    PcgImage placed;
    placed.add_section(names_entry, names);
    const DiffRun d = run_diff(placed.bytes, moved.bytes);
    // The name record itself is not listed, because records are matched by their place in the
    // section and not by their place in the file. The filler lies in no section, so it is reported
    // by file offset: 0x58 is 88, the end of the header.
    EXPECT_EQ(d.run.out,
              diff_file_lines(d.old_path, d.new_path) +
                  "\nHEADER\nheader names_offset: 88 -> 100\n"
                  "\nOUTSIDE THE RECORDS\n"
                  "outside added: 12 bytes at 0x58: EE EE EE EE EE EE EE EE EE EE EE EE\n");
    // A moved section counts as a difference even though every record in it is equal.
    EXPECT_EQ(d.run.status, 1);
}

TEST(Diff, RecordsInOneFileOnlyAreAddedOrRemoved)
{
    const Bytes entry(drum_entry_size, 0);
    Bytes kits;
    // Sixty entries make a kit and the first kit is Dr7, so the 61st entry is slot 0 of Dr8.
    for (int i = 0; i < 61; ++i) kits.insert(kits.end(), entry.begin(), entry.end());
    PcgImage old_image;
    old_image.add_section(names_entry, name_records({"Alpha"}));
    old_image.add_section(drums_entry, kits);
    // The old image has taken its 61 entries by now; cutting the buffer to 60 leaves Dr7 whole and
    // removes Dr8 from the new image.
    kits.resize(std::size_t{60} * drum_entry_size);
    PcgImage new_image;
    new_image.add_section(names_entry, name_records({"Alpha", "Beta"}));
    new_image.add_section(drums_entry, kits);
    const DiffRun d = run_diff(old_image.bytes, new_image.bytes);
    // A name takes 10 bytes and a drum entry 22, so the sizes are 10 -> 20 and 61 * 22 = 1342 ->
    // 60 * 22 = 1320. The second name also moves the drums from 88 + 10 = 98 to 88 + 20 = 108, yet
    // the entries of Dr7, found at the new offset, show no change.
    EXPECT_EQ(d.run.out, diff_file_lines(d.old_path, d.new_path) +
                             "\n"
                             "HEADER\n"
                             "header names_size (PROGRAM NAMES): 10 -> 20\n"
                             "header drums_offset: 98 -> 108\n"
                             "header drums_size (DRUM KITS): 1342 -> 1320\n"
                             "\n"
                             "PROGRAM NAMES\n"
                             "names D12 added: \"Beta\"\n"
                             "\n"
                             "DRUMKIT Dr8\n"
                             "Dr8 #00 removed\n");
    EXPECT_EQ(d.run.err, "");
    EXPECT_EQ(d.run.status, 1);
}

// Names that differ after their NUL, names with bytes a line or a JSON string must escape, and
// the bytes behind the section's last whole record.
Bytes names_with(const Bytes& first, const Bytes& second, std::uint8_t tail_byte)
{
    Bytes names = first;
    names.insert(names.end(), second.begin(), second.end());
    // Five bytes are half a name record, so they cannot be read as a third name and stay behind as
    // the section's tail. The caller's byte sits at offset 3 of it.
    const Bytes tail = {0, 0, 0, tail_byte, 0};
    names.insert(names.end(), tail.begin(), tail.end());
    PcgImage image;
    image.add_section(names_entry, names);
    return image.bytes;
}

const Bytes plain_names = names_with(name_records({"Alpha"}), name_records({"Beta"}), 0);
// The first name keeps the visible text Alpha and hides an X behind its NUL. The second holds a
// quote, a backslash, a control byte and a byte above 0x7F, one for each way of escaping.
const Bytes odd_names = names_with(hex_bytes("41 6C 70 68 61 00 58 00 00 00"),
                                   hex_bytes("42 22 5C 01 E9 00 00 00 00 00"), 0x5A);

TEST(Diff, HiddenAndEscapedNameBytesAndTheSectionsTailAsText)
{
    const DiffRun d = run_diff(plain_names, odd_names);
    // The first pair would look identical if printed up to the NUL, so all ten bytes are shown on
    // both sides. Beta differs before its NUL and is printed short. The tail's offset counts from
    // the end of the last whole record, not from the start of the section: byte 23 of the section
    // is 0x03.
    EXPECT_EQ(d.run.out, diff_file_lines(d.old_path, d.new_path) +
                             "\n"
                             "PROGRAM NAMES\n"
                             "names D11 name: \"Alpha\\x00\\x00\\x00\\x00\\x00\" -> "
                             "\"Alpha\\x00X\\x00\\x00\\x00\"\n"
                             "names D12 name: \"Beta\" -> \"B\\\"\\\\\\x01\\xE9\"\n"
                             "names tail byte 0x03: 0x00 -> 0x5A\n");
    EXPECT_EQ(d.run.status, 1);
}

TEST(Diff, HiddenAndEscapedNameBytesAndTheSectionsTailAsJson)
{
    const DiffRun d = run_diff(plain_names, odd_names, true);
    const std::vector<std::string> objects = change_objects(d.run.out);
    // The assertion stops the test before the indexing below could reach past the end of a shorter
    // list.
    ASSERT_EQ(objects.size(), 3u) << d.run.out;
    EXPECT_EQ(objects[0],
              R"(    {"change": "changed", "section": "names", "index": 0, "where": "names D11", )"
              R"("program": "D11", "field": "name", "offset": 0, "block": "", "report_label": "", )"
              R"("old": {"value": "Alpha\u0000\u0000\u0000\u0000\u0000", "label": null}, )"
              R"("new": {"value": "Alpha\u0000X\u0000\u0000\u0000", "label": null}},)");
    // U+00E9 in UTF-8 is C3 A9.
    EXPECT_EQ(objects[1],
              R"(    {"change": "changed", "section": "names", "index": 1, "where": "names D12", )"
              R"("program": "D12", "field": "name", "offset": 0, "block": "", "report_label": "", )"
              R"("old": {"value": "Beta", "label": null}, )"
              R"("new": {"value": "B\"\\\u0001)"
              "\xC3\xA9"
              R"(", "label": null}},)");
    // The tail belongs to no record and no field: its index is the number of whole records before
    // it, 2, its field is null, and the values are plain bytes, 0x5A being 90. As the last object
    // it has no comma after it.
    EXPECT_EQ(objects[2],
              R"(    {"change": "changed", "section": "names", "index": 2, "where": "names tail", )"
              R"("tail": true, "field": null, "offset": 3, "block": "", "report_label": "", )"
              R"("uninterpreted": true, "old": {"value": 0, "label": null}, )"
              R"("new": {"value": 90, "label": null}})");
    expect_valid_json(d.run.out, run_diff(plain_names, odd_names).run.out);
}

// Two files that differ everywhere: every kind of change the JSON document holds, each checked
// against the schema and against the text form.
TEST(Diff, AFileChangedEverywhereValidatesAgainstTheSchema)
{
    Bytes old_bytes = demo_bytes();
    PcgImage old_image;
    old_image.bytes = old_bytes;
    // Only the size in the directory changes. No bytes are inserted, so the section now claims the
    // five bytes that follow the last name: 66 * 10 + 5 = 665.
    old_image.put_le32(names_entry + 4, 665);  // five bytes behind the last name
    // The copy is taken after the size was raised, so both files start from the same directory and
    // the header edits below are the differences there.
    Bytes new_bytes = old_image.bytes;
    // XOR with a nonzero value changes each byte it touches. The loop starts behind the header,
    // because a damaged magic or directory would leave no sections to compare.
    for (std::size_t i = pcg_header_size; i < new_bytes.size(); ++i) new_bytes[i] ^= 0x5A;
    PcgImage new_image;
    new_image.bytes = new_bytes;
    new_image.put8(4, 1);                      // an uninterpreted header byte
    // 675 is 67 * 10 + 5: one more whole name, which gives an added record, and again a tail of
    // five bytes, so that the tails can be compared too.
    new_image.put_le32(names_entry + 4, 675);  // a name more
    // With 60 entries left the new file has one kit, and what the old file holds beyond it is
    // reported as removed.
    new_image.put_le32(drums_entry + 4, std::int64_t{60} * drum_entry_size);  // a kit less
    new_image.bytes.resize(new_image.bytes.size() - 100);  // the last program cut short

    const DiffRun text = run_diff(old_image.bytes, new_image.bytes);
    const DiffRun json = run_diff(old_image.bytes, new_image.bytes, true);
    EXPECT_EQ(json.run.status, 1);
    // The bound is a loose one on purpose of scale: it shows that the comparison went through the
    // records, while the searches below look for the rarer kinds of change one by one.
    EXPECT_GT(change_objects(json.run.out).size(), 1000u);
    EXPECT_NE(json.run.out.find(R"("change": "added")"), std::string::npos);
    EXPECT_NE(json.run.out.find(R"("change": "removed")"), std::string::npos);
    EXPECT_NE(json.run.out.find(R"("tail": true)"), std::string::npos);
    EXPECT_NE(json.run.out.find(
                  R"({"file": "new", "section": "programs", "read": 10724, "size": 10824})"),
              std::string::npos);
    expect_valid_json(json.run.out, text.run.out);
}

// ---- Sections that end early --------------------------------------------------------------

// The demo cut 100 bytes before its end, inside its last program record.
Bytes cut_demo()
{
    Bytes bytes = demo_bytes();
    // The program section is the last in the demo, so this shortens it alone: 10824 - 100 = 10724
    // bytes, which is 65 whole records of 164 bytes and 64 bytes of the 66th. The directory still
    // gives the full size.
    bytes.resize(bytes.size() - 100);
    return bytes;
}

// The text starts with the space that follows the path and its colon, so that each test can put
// its own file's path in front.
const std::string cut_message =
    " the program-data section ends early, after 10724 of its 10824 "
    "bytes; compared as far as both files go\n";

TEST(Diff, ASectionCutShortIsComparedAsFarAsBothGo)
{
    // The demo holds the bytes the cut file lacks: they differ, though no field can show it.
    const DiffRun d = run_diff(demo_bytes(), cut_demo());
    // What both files hold is equal, so there is no change to list, and the early end is the one
    // thing reported. The warning on the error output names the cut file and leaves the status at
    // 1, not 2.
    EXPECT_EQ(d.run.out, diff_file_lines(d.old_path, d.new_path) +
                             "\nENDED EARLY\nnew programs: after 10724 of its 10824 bytes\n");
    EXPECT_EQ(d.run.err, "pcgdump: " + d.new_path + ":" + cut_message);
    EXPECT_EQ(d.run.status, 1);

    // Cut alike, the two files hold the same bytes.
    const TempFile cut(cut_demo());
    const ToolRun itself = run_pcgdump({"--diff", cut.path(), cut.path()});
    EXPECT_EQ(itself.out, "");
    // Each side is read and warned about separately, so the same path is named twice. A warning by
    // itself does not make a difference: the status is 0.
    EXPECT_EQ(itself.err, "pcgdump: " + cut.path() + ":" + cut_message + "pcgdump: " + cut.path() +
                              ":" + cut_message);
    EXPECT_EQ(itself.status, 0);

    // The sides are swapped here, so the early end must be told of the old file. The list of
    // changes is empty while differ is true, which means that a reader of the JSON has to look at
    // differ or ended_early and not at the changes alone.
    const DiffRun json = run_diff(cut_demo(), demo_bytes(), true);
    EXPECT_EQ(json.run.out,
              "{\n  \"old\": \"" + json.old_path + "\",\n  \"new\": \"" + json.new_path +
                  "\",\n  \"changes\": [],\n  \"ended_early\": [\n"
                  R"(    {"file": "old", "section": "programs", "read": 10724, "size": 10824})"
                  "\n  ],\n  \"differ\": true\n}\n");
    EXPECT_EQ(json.run.err, "pcgdump: " + json.old_path + ":" + cut_message);
    EXPECT_EQ(json.run.status, 1);
}

// Changes before the end are shown, and the records after it are not compared.
TEST(Diff, ChangesBeforeACutAreShown)
{
    Bytes changed = cut_demo();
    // The section's offset is read from the file's own directory, so the test does not depend on
    // where the demo keeps its programs.
    const std::int32_t programs = le32s(changed.data() + programs_entry);
    // The byte is at offset 50 of the first record, the offset the JSON form gives for
    // osc1.vdf_cutoff. Flipping the lowest bit moves the value by one, and at() throws if the
    // offset ever falls outside the file.
    changed.at(static_cast<std::size_t>(programs) + 40 + 10) ^= 0x01;  // D11's cutoff
    const DiffRun d = run_diff(demo_bytes(), changed);
    const std::vector<std::string> lines = change_lines(d.run.out);
    ASSERT_EQ(lines.size(), 1u) << d.run.out;
    // Searching backwards from position 0 can match at the start only, which makes this a test for
    // the prefix. The two values after it are left open, as they depend on the demo.
    EXPECT_EQ(lines[0].rfind("D11 osc1.vdf_cutoff (2: VDF 1, Cutoff): ", 0), 0u) << lines[0];
    EXPECT_EQ(d.run.status, 1);
}

// ---- Damaged files --------------------------------------------------------------------------

// The messages of the sections of a damaged file that end before their size, against a file
// whose sections are whole: each is read as far as the file goes.
std::string ended_messages(const std::string& path, const Bytes& bytes)
{
    // The expected messages are worked out from the directory here, independently of the tool. The
    // bytes must hold a whole header, which the caller checks first, and the order of the table is
    // the order in which the tool must report the sections.
    struct Section {
        int entry;
        const char* title;
    };
    const Section sections[] = {
        {names_entry, "program-name"}, {drums_entry, "drum-kit"}, {programs_entry, "program-data"}};
    std::string messages;
    for (const Section& s : sections) {
        // The 32-bit fields are signed and may hold anything in a damaged file; 64-bit variables
        // keep the subtraction below from overflowing.
        const std::int64_t offset = le32s(bytes.data() + s.entry);
        const std::int64_t size = le32s(bytes.data() + s.entry + 4);
        // A section of zero or negative size promises no bytes, so it cannot end early.
        if (size <= 0) continue;
        const std::int64_t in_file = static_cast<std::int64_t>(bytes.size());
        // A negative offset makes nothing readable, and an offset behind the end is brought up to
        // 0: in a file of 1500 bytes, offset 2000 would otherwise give -500.
        const std::int64_t readable = offset < 0 ? 0 : std::max<std::int64_t>(0, in_file - offset);
        if (readable >= size) continue;
        messages += "pcgdump: " + path + ": the " + s.title + " section ends early, after " +
                    std::to_string(readable) + " of its " + std::to_string(size) +
                    " bytes; compared as far as both files go\n";
    }
    return messages;
}

TEST(Diff, EveryDamagedFileOfTheCorpusAgainstTheDemoBothWays)
{
    const std::filesystem::path corpus =
        std::filesystem::path(PCGDUMP_SOURCE_DIR) / "fuzz" / "regression";
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus))
        if (entry.is_regular_file()) paths.push_back(entry.path().string());
    // Directory iteration has no set order; sorting makes runs and their failure messages
    // comparable.
    std::sort(paths.begin(), paths.end());
    // Without this, a missing or emptied set of files would let the loop below pass without
    // checking anything.
    ASSERT_GT(paths.size(), 50u);
    for (const std::string& path : paths) {
        const Bytes bytes = read_bytes(path);
        // The length is tested first, so the four bytes of the magic are there when they are read.
        const bool pcg = bytes.size() >= pcg_header_size &&
                         std::string(bytes.begin(), bytes.begin() + 4) == "KORG";
        for (const bool damaged_first : {true, false}) {
            const std::string& old_path = damaged_first ? path : demo_path();
            const std::string& new_path = damaged_first ? demo_path() : path;
            for (const bool as_json : {false, true}) {
                std::vector<std::string> args{"--diff", old_path, new_path};
                if (as_json) args.insert(args.begin() + 1, "--json");
                const ToolRun run = run_pcgdump(args);
                // A file without a usable header ends the run with status 2 and one message,
                // whichever side it is on and whichever form was asked for; the demo on the other
                // side adds none.
                if (!pcg) {
                    EXPECT_EQ(run.out, "") << path;
                    EXPECT_EQ(run.err, path + " is not a KORG pcg file\n") << path;
                    EXPECT_EQ(run.status, 2) << path;
                    continue;
                }
                // The demo's sections are whole, so all the messages must come from the damaged
                // file, the same ones in either position.
                EXPECT_EQ(run.err, ended_messages(path, bytes)) << path;
                EXPECT_EQ(run.status, 1) << path;
                EXPECT_FALSE(run.out.empty()) << path;
            }
        }
    }
}

// ---- No comparison ----------------------------------------------------------------------

TEST(Diff, FilesThatMakeNoComparisonAreToldAndAnswer2)
{
    // The magic is right but the file is shorter than the 88-byte header, which is enough to
    // reject it.
    const TempFile not_pcg(Bytes{'K', 'O', 'R', 'G'});
    const std::string dir = temp_dir();
    struct Case {
        std::string old_path;
        std::string new_path;
        std::string err;
    };
    // In the third case both files are unusable and both are named, old before new, so the tool
    // must not stop at the first one that fails.
    const Case cases[] = {
        {"/nonexistent/old.pcg", demo_path(), "/nonexistent/old.pcg: No such file or directory\n"},
        {demo_path(), "/nonexistent/new.pcg", "/nonexistent/new.pcg: No such file or directory\n"},
        {"/nonexistent/old.pcg", not_pcg.path(),
         "/nonexistent/old.pcg: No such file or directory\n" + not_pcg.path() +
             " is not a KORG pcg file\n"},
        {dir, demo_path(), dir + ": " + directory_reason + "\n"},
        {demo_path(), not_pcg.path(), not_pcg.path() + " is not a KORG pcg file\n"},
    };
    for (const Case& c : cases) {
        for (const bool as_json : {false, true}) {
            std::vector<std::string> args{"--diff", c.old_path, c.new_path};
            if (as_json) args.insert(args.begin() + 1, "--json");
            const ToolRun run = run_pcgdump(args);
            EXPECT_EQ(run.out, "") << c.err;
            EXPECT_EQ(run.err, c.err);
            // The status is 2 where dumping a single missing file answers 1, because 1 already
            // means "the files differ" for a comparison.
            EXPECT_EQ(run.status, 2) << c.err;
        }
    }
}

TEST(Diff, ACommandLineWithoutTwoFilesIsAUsageError)
{
    const std::string two_files =
        "pcgdump: --diff compares two files, OLD and NEW; try 'pcgdump --help'\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // With no file at all the general message comes; with one, the message particular to --diff.
    // The option --json is not counted as a file.
    const Case cases[] = {
        {{"--diff"}, "pcgdump: no file named; try 'pcgdump --help'\n"},
        {{"--diff", demo_path()}, two_files},
        {{"--diff", "--json", demo_path()}, two_files},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_pcgdump(c.args);
        EXPECT_EQ(run.out, "") << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 2) << c.err;
    }
    // As for one file, the arguments after the two files are ignored, and named.
    const ToolRun three = run_pcgdump({"--diff", demo_path(), demo_path(), "/nonexistent"});
    EXPECT_EQ(three.out, "");
    EXPECT_EQ(three.err, "pcgdump: arguments after the files are ignored: '/nonexistent'\n");
    EXPECT_EQ(three.status, 0);
}

TEST(Diff, TheJsonOptionMayComeFirst)
{
    const TempFile old_file(small_pair_old());
    const TempFile new_file(small_pair_new());
    // Both runs use the same two files, since the paths are part of the output and would otherwise
    // make the documents differ.
    const ToolRun first = run_pcgdump({"--json", "--diff", old_file.path(), new_file.path()});
    const ToolRun second = run_pcgdump({"--diff", "--json", old_file.path(), new_file.path()});
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.status, 1);
}

TEST(Diff, AWriteErrorIsToldAndAnswers2)
{
    const TempFile old_file(small_pair_old());
    const TempFile new_file(small_pair_new());
    // The pair has to differ: equal files print nothing in the text form, and a full device would
    // then go unnoticed. The failed write turns the status from 1 into 2, as the reader did not
    // get the comparison.
    const ToolRun run = run_pcgdump({"--diff", old_file.path(), new_file.path()}, "/dev/full");
    EXPECT_EQ(run.err, "pcgdump: write error: No space left on device\n");
    EXPECT_EQ(run.status, 2);
}

}  // namespace
