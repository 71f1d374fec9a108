/*
 * Builds the small pair of files that comparison tests share, runs the tool on two byte images,
 * and sorts its output into the lines that report changes. run_diff returns the paths along with
 * the output because the text heading repeats them. change_lines then picks apart the text form
 * and change_objects the JSON form, both on the captured output split into lines.
 */
#include "tests/diff_support.h"

#include <cstdio>
#include <sstream>

#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

// The small pair's file: its names, its drum entry's key, and Organ's cutoff and pan.
Bytes small_pair(const char* second_name, int key, int cutoff, int pan, bool new_program)
{
    Bytes drum = hex_bytes("0C 00 24 2F 00 7F FE 10 03 12 00 00 00 00 00 00 00 00 00 00 00 00");
    // Byte 2 holds the key: 36 is the 24 hex already typed above, 38 makes it 26 hex.
    drum[2] = static_cast<std::uint8_t>(key);
    // Pairs of byte offset and value; pan 18 is R03 and 15 is CNT.
    Bytes programs = program_bytes("Organ", {{50, cutoff}, {86, pan}});
    const Bytes strings = program_bytes("Strings");
    programs.insert(programs.end(), strings.begin(), strings.end());
    // Appended last, so Organ and Strings keep their places and the comparison sees one added
    // record.
    if (new_program) {
        const Bytes added = program_bytes("NewPad");
        programs.insert(programs.end(), added.begin(), added.end());
    }
    PcgImage image;
    image.add_section(names_entry, name_records({"Alpha", second_name}));
    image.add_section(drums_entry, drum);
    image.add_section(programs_entry, programs);
    return image.bytes;
}

}  // namespace

Bytes small_pair_old() { return small_pair("Beta", 36, 40, 18, false); }

Bytes small_pair_new() { return small_pair("Bravo", 38, 45, 15, true); }

DiffRun run_diff(const Bytes& old_bytes, const Bytes& new_bytes, bool as_json)
{
    // Both files stay in scope until the tool has finished.
    const TempFile old_file(old_bytes);
    const TempFile new_file(new_bytes);
    DiffRun result{old_file.path(), new_file.path(), {}};
    std::vector<std::string> args{"--diff"};
    if (as_json) args.emplace_back("--json");
    args.push_back(old_file.path());
    args.push_back(new_file.path());
    result.run = run_pcgdump(args);
    return result;
}

std::string diff_file_lines(const std::string& old_path, const std::string& new_path)
{
    return "--- " + old_path + "\n+++ " + new_path + "\n";
}

namespace {

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

bool ends_with(const std::string& text, const std::string& end)
{
    // The size test comes first: for a shorter text the subtraction would wrap and compare would
    // throw.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<std::string> change_lines(const std::string& out)
{
    std::vector<std::string> changes;
    for (const std::string& line : lines_of(out)) {
        // A path or label may itself contain " -> ", so the heading lines are ruled out by their
        // prefix.
        const bool file_line = line.rfind("--- ", 0) == 0 || line.rfind("+++ ", 0) == 0;
        const bool change = line.find(" -> ") != std::string::npos || ends_with(line, " added") ||
                            ends_with(line, " removed") ||
                            line.find(" added: ") != std::string::npos ||
                            line.find(" removed: ") != std::string::npos ||
                            line.find(" moved to ") != std::string::npos ||
                            line.find(" copied to ") != std::string::npos;
        if (change && !file_line) changes.push_back(line);
    }
    return changes;
}

std::vector<std::string> change_objects(const std::string& out)
{
    std::vector<std::string> changes;
    // Each line is kept whole, with its indent and any trailing comma.
    for (const std::string& line : lines_of(out))
        if (line.rfind("    {\"change\": ", 0) == 0) changes.push_back(line);
    return changes;
}

ToolRun run_program(const std::vector<std::string>& argv)
{
    SpawnSetting setting;
    setting.stdout_path = temp_path("program-out");
    ToolRun run;
    run.status = spawn_and_wait(argv, setting);
    // Status 127 is taken as a failed start, and the message replaces the output so that a skipped
    // test can show it.
    run.out = run.status == 127 ? "cannot start " + argv[0] : read_whole(setting.stdout_path);
    (void)std::remove(setting.stdout_path.c_str());
    return run;
}

std::string diff_json_checker()
{
    return std::string(PCGDUMP_SOURCE_DIR) + "/tests/diff_json_check.py";
}

std::string diff_schema() { return std::string(PCGDUMP_SOURCE_DIR) + "/docs/pcgdump.schema.json"; }
