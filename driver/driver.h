// The dump sequence: open the input, check its header, print it in the chosen form, close it,
// and answer the exit status.
#pragma once

#include "driver/options.h"

namespace pcgdump {

// Exit statuses of the tool.
inline constexpr int exit_complete = 0;    // the whole report was printed
inline constexpr int exit_no_report = 1;   // no report could be made, or it could not be written
inline constexpr int exit_usage = 2;       // the command line is wrong, or names no file
inline constexpr int exit_incomplete = 3;  // a listing ended early on a short read or failed seek

// The path as the user typed it, for the title and the messages.
extern const char* pcg_path;

// Dumps the file open in pcg_stream, the whole of it in one form, and answers the exit status:
// exit_complete, exit_incomplete, or exit_no_report when the file is not a PCG file or cannot
// be read. Reports the latter two on standard error. Output errors are left to the caller.
int dump_file(OutputForm form = OutputForm::report);

struct Options;

// A program asked for by its label is not in the file, and every listing shown is complete.
inline constexpr int exit_missing_program = 4;

// Opens the input at a path as the user typed it, "-" for standard input, into pcg_stream and
// sets pcg_path. An input that cannot seek, such as a pipe, is first copied whole into a
// temporary file without a name, which the listings then read. Answers false after saying why
// on standard error.
bool open_input(const char* path);

// Closes pcg_stream, which was only read: closing it can lose nothing.
void close_input();

// Loads pcg_header from pcg_stream and answers whether the input is a PCG file; says why not
// on standard error.
bool check_pcg_header();

// Does what the command line asks and answers the exit status.
int run(const Options& options);

}  // namespace pcgdump
