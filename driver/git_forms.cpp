// The two forms git runs the tool in, for a repository whose banks carry `diff=pcg`:
//
//   git config diff.pcg.textconv 'pcgdump --textconv'   the report, for git's own line diff
//   git config diff.pcg.command 'pcgdump --git-diff'    the field-by-field comparison
//
// git hands either a temporary file of its own for a version it holds, and stops the whole
// diff when a filter or a driver fails, so both answer 0 whenever they could show anything, and
// neither names git's temporary path in what it prints.
#include <cstdio>
#include <cstring>

#include "diff/diff.h"
#include "driver/driver.h"
#include "format/pcg_file.h"
#include "listing/hex_dump.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// What the input layer says of a file it cannot read as a PCG file: said only when nothing of
// the file can be shown.
char input_message[4 * (sizeof(ShownText) + 128)];

// Messages to standard error are the last word: a failure to write them has nowhere to be told,
// so their results are dropped on purpose.

// Shows a file that is not a PCG file as its bytes, when it is a file whose bytes can be read;
// answers whether it could.
bool show_bytes(const char* path)
{
    if (std::strcmp(path, "-") == 0) return false;
    std::FILE* const stream = open_file_bytes(path);
    if (stream == nullptr) return false;
    const bool regular = pcg_file_size(stream) >= 0;
    if (regular) write_hex_dump(stream);
    (void)std::fclose(stream);
    return regular;
}

// Answers whether one side of git's arguments holds no file: git names /dev/null, with "." for
// its object and its mode, for the side of a file added or deleted.
bool absent(const char* mode) { return std::strcmp(mode, ".") == 0; }

// Writes into label git's name of one side, "a/PATH" or "b/PATH", the path as the user's text
// is shown on a terminal.
void side_label(char* label, std::size_t size, char side, const char* path)
{
    if (out_masks_control_bytes)
        (void)format_into(label, size, "%c/%s", side, shown_text(path).text);
    else
        (void)format_into(label, size, "%c/%s", side, path);
}

// Prints the lines git prints ahead of a file's changes: the paths, what git says of a rename,
// and the modes where they changed or a side is absent.
void print_git_heading(const char* old_label, const char* new_label, char** arguments, int count)
{
    const char* const old_mode = arguments[3];
    const char* const new_mode = arguments[6];
    out_printf("diff --git %s %s\n", old_label, new_label);
    if (count == 9 && arguments[8][0] != '\0') {
        out_printf("%s", arguments[8]);
        if (arguments[8][std::strlen(arguments[8]) - 1] != '\n') out_printf("\n");
    }
    if (absent(old_mode))
        out_printf("new file mode %s\n", new_mode);
    else if (absent(new_mode))
        out_printf("deleted file mode %s\n", old_mode);
    else if (std::strcmp(old_mode, new_mode) != 0)
        out_printf("old mode %s\nnew mode %s\n", old_mode, new_mode);
}

}  // namespace

int run_textconv(const Options& options)
{
    PcgFile file;
    keep_input_messages(input_message, sizeof input_message);
    const bool is_pcg = open_input(file, options.path);
    keep_input_messages(nullptr, 0);
    if (is_pcg) {
        // A listing that ended early is said as the report says it; the report still shows
        // what the file holds, and git goes on.
        FileOutcome outcome;
        mark_named_programs(options.selection, file, false);
        (void)write_report_untitled(file, options.selection, outcome);
        say_sections(file, outcome);
        close_pcg_file(file);
        return finish_output(exit_complete);
    }
    close_pcg_file(file);
    if (show_bytes(options.path)) return finish_output(exit_complete);
    (void)std::fputs(input_message, stderr);
    (void)finish_output(exit_no_report);
    return exit_no_report;
}

int run_git_diff(const Options& options)
{
    char** const arguments = options.paths;
    const char* const path = arguments[0];
    const char* const new_path = options.path_count == 9 ? arguments[7] : path;
    char old_label[sizeof(ShownText) + 2];
    char new_label[sizeof(ShownText) + 2];
    side_label(old_label, sizeof old_label, 'a', path);
    side_label(new_label, sizeof new_label, 'b', new_path);
    DiffRequest request;
    request.old_absent = absent(arguments[3]);
    request.new_absent = absent(arguments[6]);
    request.old_label = request.old_absent ? "/dev/null" : old_label;
    request.new_label = request.new_absent ? "/dev/null" : new_label;
    request.stat = options.stat;
    print_git_heading(old_label, new_label, arguments, options.path_count);
    keep_input_messages(input_message, sizeof input_message);
    const int status = diff_paths(arguments[1], arguments[4], options.selection, false, request);
    keep_input_messages(nullptr, 0);
    // A side that is not a PCG file is shown as git shows a file it cannot compare line by line.
    if (status == diff_trouble && out_error == 0 && input_message[0] != '\0')
        out_printf("Binary files %s and %s differ\n", request.old_label, request.new_label);
    return finish_output(exit_complete);
}

}  // namespace pcgdump
