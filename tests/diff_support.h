// Runs `pcgdump --diff` on files made in the test and picks its output apart.
#pragma once

#include <string>
#include <vector>

#include "tests/pcg_image.h"
#include "tests/run_tool.h"

// The small pair of the hand-typed examples. OLD: the names Alpha and Beta; one drum entry, key
// C2; the programs Organ (cutoff 40, pan R03) and Strings. NEW: Beta renamed Bravo, the drum's
// key D2, Organ's cutoff 45 and pan CNT, and a third program, NewPad.
Bytes small_pair_old();
Bytes small_pair_new();

// One comparison of two files written for it, and what the tool did.
struct DiffRun {
    std::string old_path;
    std::string new_path;
    ToolRun run;
};

// Writes both files and runs `pcgdump --diff OLD NEW`, or `pcgdump --diff --json OLD NEW`.
DiffRun run_diff(const Bytes& old_bytes, const Bytes& new_bytes, bool as_json = false);

// The lines that the text form begins with before its first change.
std::string diff_file_lines(const std::string& old_path, const std::string& new_path);

// The change lines of the text form: neither the two file lines, nor headings, nor empty lines.
std::vector<std::string> change_lines(const std::string& out);

// The change objects of the JSON form, which stand one to a line.
std::vector<std::string> change_objects(const std::string& out);

// Runs a program found through PATH with these arguments, standard input from /dev/null and
// both output streams collected together in out.
ToolRun run_program(const std::vector<std::string>& argv);

// The comparison's JSON checker and schema in the source tree.
std::string diff_json_checker();
std::string diff_schema();
