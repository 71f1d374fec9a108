#include "tests/diff_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>

using namespace pcgdump;

namespace {

// The small pair's file: its names, its drum entry's key, and Organ's cutoff and pan.
Bytes small_pair(const char* second_name, int key, int cutoff, int pan, bool new_program)
{
    Bytes drum = hex_bytes("0C 00 24 2F 00 7F FE 10 03 12 00 00 00 00 00 00 00 00 00 00 00 00");
    drum[2] = static_cast<std::uint8_t>(key);
    Bytes programs = program_bytes("Organ", {{50, cutoff}, {86, pan}});
    const Bytes strings = program_bytes("Strings");
    programs.insert(programs.end(), strings.begin(), strings.end());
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
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::vector<std::string> change_lines(const std::string& out)
{
    std::vector<std::string> changes;
    for (const std::string& line : lines_of(out)) {
        const bool file_line = line.rfind("--- ", 0) == 0 || line.rfind("+++ ", 0) == 0;
        const bool change = line.find(" -> ") != std::string::npos || ends_with(line, " added") ||
                            ends_with(line, " removed") ||
                            line.find(" added: ") != std::string::npos ||
                            line.find(" removed: ") != std::string::npos;
        if (change && !file_line) changes.push_back(line);
    }
    return changes;
}

std::vector<std::string> change_objects(const std::string& out)
{
    std::vector<std::string> changes;
    for (const std::string& line : lines_of(out))
        if (line.rfind("    {\"change\": ", 0) == 0) changes.push_back(line);
    return changes;
}

ToolRun run_program(const std::vector<std::string>& argv)
{
    const std::string out_path = temp_path("program-out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);

    std::vector<std::string> text = argv;
    std::vector<char*> args;
    args.reserve(text.size() + 1);
    for (std::string& a : text) args.push_back(a.data());
    args.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ToolRun run;
    if (rc != 0) {
        unlink(out_path.c_str());
        run.out = "cannot start " + argv[0];
        run.status = 127;
        return run;
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    run.out = read_whole(out_path);
    unlink(out_path.c_str());
    return run;
}

std::string diff_json_checker()
{
    return std::string(PCGDUMP_SOURCE_DIR) + "/tests/diff_json_check.py";
}

std::string diff_schema() { return std::string(PCGDUMP_SOURCE_DIR) + "/docs/pcgdump.schema.json"; }
