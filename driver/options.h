// The command line: the options before the file, read into one plain record that the driver
// acts on. Usage: pcgdump [OPTION]... FILE
#pragma once

#include "format/selection.h"
#include "revert/edit.h"

namespace pcgdump {

// The forms a run can print the file in; the driver keeps one writer for each.
enum class OutputForm {
    report,  // the plain-text report
    json,    // the whole file as one JSON document
    html,    // a page to look at, with every program's envelopes drawn
};

// What the command line asks the run to do.
enum class Action {
    dump,         // print the file in the chosen form
    help,         // print the usage text
    version,      // print the name and the version
    usage_error,  // the command line is wrong; the parser has said why on standard error
};

struct Options {
    const char* path = nullptr;  // the file as the user typed it; "-" is standard input
    const char* new_path = nullptr;
    // -o: where -r or the edits write the file; standard output if none, or for "-o -"
    const char* output_path = nullptr;
    bool output_given = false;      // -o was given, "-" too
    const char* catalog = nullptr;  // --catalog: the database that the paths go into
    char** paths = nullptr;  // with --catalog, every argument after the options; with --json,
                             // every file, when there are several (JSON Lines); with --git-diff,
                             // git's arguments
    int path_count = 0;
    const char* labels[2] = {};  // --label: the names of the old and the new file in the heading
    int label_count = 0;
    Action action = Action::dump;
    OutputForm form = OutputForm::report;
    Selection selection;          // what the run shows of the file
    bool listing_chosen = false;  // a listing was named, so only the named ones show
    bool compare = false;         // --diff: compare path, the old file, with new_path
    bool revert = false;          // -r: path is a JSON document to turn back into the file
    bool prune = false;           // --prune: the catalogue drops files no longer there
    bool rehash = false;          // --rehash: the catalogue reads every file again
    // --set, --copy and --swap, in the order given: path is written again with them made.
    EditStep edits[max_edit_steps] = {};
    int edit_count = 0;
    bool stat = false;      // --stat: the comparison as a line for each record changed
    bool textconv = false;  // --textconv: the report as git's textconv filter wants it
    bool git_diff = false;  // --git-diff: the comparison as git's external diff driver
};

// Reads the arguments after the program name: the options, up to "--" or the first argument
// that is not one, which is the file; later arguments are ignored. --help and --version end the
// reading where they stand. A wrong command line is reported on standard error.
Options parse_options(int argc, char** argv);

// Prints the usage text, the options drawn from the parser's own table, on standard output.
void print_help();

// Prints the tool's name and version on standard output.
void print_version();

}  // namespace pcgdump
