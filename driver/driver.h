// The dump sequence: check the open file, print the title, run the three listings.
#pragma once

#include "format/selection.h"

// Exit statuses of the tool.
inline constexpr int exit_complete = 0;    // the whole report was printed
inline constexpr int exit_no_report = 1;   // no report could be made, or it could not be written
inline constexpr int exit_usage = 2;       // no file was named
inline constexpr int exit_incomplete = 3;  // a listing ended early on a short read or failed seek

// The path as the user typed it, for the title and the messages.
extern const char* pcg_path;

// Dumps the file open in pcg_stream and answers the exit status: exit_complete,
// exit_incomplete, or exit_no_report when the file is not a PCG file or cannot be read.
// Reports the latter two on standard error. Output errors are left to the caller.
int dump_file();

// The whole run for one path, as the program entry makes it: open, dump, close, flush.
// Answers the exit status.
int dump_path(const char* path);

// The same run, writing the page of the file (html/html.h) instead of the report, with the
// report's messages and exit statuses.
int html_path(const char* path, const pcgdump::Selection& selection);
