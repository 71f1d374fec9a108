// The dump sequence: open the input through the input layer, print it in the chosen form,
// close it, say what ended early, and answer the exit status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/options.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "format/run_status.h"
#include "format/section_reader.h"
#include "format/section_words.h"

namespace pcgdump {

// Dumps an open file (its path and stream set; its header is loaded here), the whole of it in
// one form, and answers the exit status: exit_complete, exit_incomplete, or exit_no_report when
// the file is not a PCG file or cannot be read. Reports the latter two on standard error.
// Output errors are left to the caller.
int dump_file(PcgFile& file, OutputForm form = OutputForm::report);

// Opens an input as the dump of one file opens it, with the run's read buffer.
bool open_input(PcgFile& file, const char* path);

// Says on standard error, once for each section shown of an open input, which one did not end
// whole.
void say_sections(const PcgFile& file, const FileOutcome& outcome);

// Names on standard error every program that the selection asks for by its label and that the
// file's records, as far as the form read them, do not hold; answers the status, which becomes
// exit_missing_program for such a program when it was exit_complete.
int with_missing_programs(const Selection& selection, const PcgFile& file,
                          const FileOutcome& outcome, int status);

// Hands what is left of the output to standard output and answers the status, which becomes
// exit_no_report when some of the output could not be written.
int finish_output(int status);

// --json of several files: the document of each, compact, on a line of its own, in the order
// given (JSON Lines); a file that cannot be read as a PCG file gets a line with its path, its
// status and the message said of it. Answers the worst of the files' statuses.
int dump_json_lines(const Options& options);

// --textconv: the report of one file as git's textconv filter wants it, its title naming no
// path, and a hex dump of a file that is not a PCG file; answers exit_complete whenever
// something could be shown.
int run_textconv(const Options& options);

// --git-diff: the comparison of two files as git's external diff driver, from git's arguments
// (PATH OLD-FILE OLD-HEX OLD-MODE NEW-FILE NEW-HEX NEW-MODE, and for a rename NEW-PATH and a
// header), headed by the repository's path; answers exit_complete unless the output could not be
// written.
int run_git_diff(const Options& options);

// Does what the command line asks and answers the exit status.
int run(const Options& options);

}  // namespace pcgdump
