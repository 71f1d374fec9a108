// --json of several files: a document for each, one to a line (JSON Lines), in the order the
// files were named, so that a collection streams through one run into jq or a script.
#include <cstdio>
#include <cstring>

#include "driver/driver.h"
#include "format/pcg_file.h"
#include "json/json.h"
#include "output/json_writer.h"
#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// What the input layer says of a file it cannot read as a PCG file, kept for its line: a line
// or two, each of a path at most and a few words.
char input_message[2 * (sizeof(ShownText) + 128)];

// Answers how bad a status is, so that a run answers the worst of its files': no report
// outweighs a listing that ended early, which outweighs a program not in the file.
int badness(int status)
{
    switch (status) {
    case exit_complete: return 0;
    case exit_missing_program: return 1;
    case exit_incomplete: return 2;
    default: return 3;
    }
}

// Prints the line of a file that gave no document: {"path":...,"status":1,"error":...}, the
// message as it was said, its line ends joined by "; ".
void print_error_line(const char* path, const char* said)
{
    char message[sizeof input_message * 2];
    std::size_t length = 0;
    for (const char* at = said; *at != '\0' && length + 3 < sizeof message; ++at) {
        if (*at != '\n') {
            message[length++] = *at;
        } else if (at[1] != '\0') {
            message[length++] = ';';
            message[length++] = ' ';
        }
    }
    message[length] = '\0';
    json_begin(true);
    json_open_object();
    json_key("path");
    json_path_text(path);
    json_key("status");
    json_int(exit_no_report);
    json_key("error");
    json_path_text(message);
    json_close_object();
    out_write("\n", 1);
}

// Prints the line of one file and answers its status, as --json of that file alone answers it.
int dump_line(const Options& options, const char* path)
{
    PcgFile file;
    keep_input_messages(input_message, sizeof input_message);
    const bool is_pcg = open_input(file, path);
    keep_input_messages(nullptr, 0);
    int status = exit_no_report;
    FileOutcome outcome;
    if (is_pcg) {
        mark_named_programs(options.selection, file, false);
        status = run_status(write_json_line(file, options.selection, outcome), false);
        say_sections(file, outcome);
    } else {
        // Messages to standard error are the last word: a failure to write them has nowhere to
        // be told.
        (void)std::fputs(input_message, stderr);
        print_error_line(path, input_message);
    }
    close_pcg_file(file);
    if (!is_pcg) return status;
    return with_missing_programs(options.selection, file, outcome, status);
}

}  // namespace

int dump_json_lines(const Options& options)
{
    int worst = exit_complete;
    for (int i = 0; i < options.path_count && out_error == 0; ++i) {
        const int status = dump_line(options, options.paths[i]);
        if (badness(status) > badness(worst)) worst = status;
    }
    return finish_output(worst);
}

}  // namespace pcgdump
