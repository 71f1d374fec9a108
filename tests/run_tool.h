// Runs the built pcgdump binary as a user would and collects what it did.
#pragma once

#include <string>
#include <vector>

#include "tests/pcg_image.h"

struct ToolRun {
    // Standard output: byte for byte, save that on Windows the CR of each CR LF that ends a line
    // of text (not of the JSON or the page) is taken off, so that the same expected text holds.
    std::string out;
    std::string raw_out;  // standard output byte for byte, CR LF and all
    std::string err;      // standard error, byte for byte, its lines' CR taken off as out's
    int status = -1;      // exit status, or 128 + the signal that ended it
};

// Runs pcgdump with these arguments (the program name is added), standard input from
// /dev/null. Standard output goes to stdout_path when one is given (and is then not
// collected), otherwise it is collected.
ToolRun run_pcgdump(const std::vector<std::string>& args, const char* stdout_path = nullptr);

// What a run is handed beyond its arguments.
struct ToolSetting {
    const char* stdout_path = nullptr;     // as for run_pcgdump
    int stdin_fd = -1;                     // becomes standard input; -1 for /dev/null
    int fd3 = -1;                          // becomes descriptor 3, when not -1
    std::vector<std::string> environment;  // "NAME=value" entries that take the place of the test's
    std::vector<int> closed;               // descriptors the tool starts without, such as 0 or 1
};

// Runs pcgdump with these arguments and this setting.
ToolRun run_pcgdump(const std::vector<std::string>& args, const ToolSetting& setting);

// Runs pcgdump with the bytes written into a pipe and the pipe then closed. The tool holds the
// pipe as descriptor fd: 0, its standard input, or 3, as a shell's process substitution hands
// one over as /dev/fd/3. The setting's stdin_fd and fd3 are taken by the pipe as needed.
ToolRun run_pcgdump_piped(const std::vector<std::string>& args, const Bytes& input, int fd = 0,
                          const ToolSetting& setting = {});

// Runs pcgdump with the bytes written into a named pipe made at fifo_path, which the
// arguments name, and removed after the run.
ToolRun run_pcgdump_fifo(const std::vector<std::string>& args, const std::string& fifo_path,
                         const Bytes& input);

// Runs pcgdump on one file.
ToolRun dump(const std::string& path);

// The title that opens every report.
std::string report_title(const std::string& path);

// What each listing prints for an empty section (size 0).
inline const std::string empty_names_listing = "0 PROGRAM NAMES: \n\n";
inline const std::string empty_drum_listing = "0 DRUM KITS of 60 drums: \n";
inline const std::string empty_program_listing = "0 PROGRAM DATA: \n";

// What follows the name listing in a report whose other two sections are empty.
inline const std::string empty_later_listings = empty_drum_listing + empty_program_listing;

// Dumps a file of these bytes and expects the report to be the title followed by
// after_title, with nothing on standard error and this exit status.
void expect_dump(const Bytes& bytes, const std::string& after_title, int status,
                 const std::string& what);

// Dumps a file of these bytes and expects the one message of a file that is not a PCG file.
void expect_not_pcg(const Bytes& bytes, const std::string& what);
