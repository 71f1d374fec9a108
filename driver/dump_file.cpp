#include <cerrno>
#include <cstdio>
#include <cstring>

#include "catalog/catalog.h"
#include "diff/diff.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "format/file_io.h"
#include "format/pcg_file.h"
#include "html/html.h"
#include "json/json.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/terminal.h"
#include "revert/edit.h"
#include "revert/revert.h"

namespace pcgdump {

// Messages to standard error are the last word: a failure to write them has nowhere to be told,
// so their results are dropped on purpose.

namespace {

// The input is read in records of a few dozen bytes; a buffer this size makes few, large reads.
// A pipe is copied through the buffer before it becomes the stream's.
char input_read_buffer[std::size_t{64} * 1024];

// Prints an open input in one form as the selection chooses, keeping what it read of each section
// in outcome where the form tells it; answers whether what the form showed is complete.
using FormWriter = bool (*)(const PcgFile& file, const Selection& selection, FileOutcome& outcome);

// The writer of each output form, in the order of OutputForm.
constexpr FormWriter form_writers[] = {
    write_report,  // OutputForm::report
    write_json,    // OutputForm::json
    write_html,    // OutputForm::html
};

// Answers the writer of an output form.
FormWriter form_writer(OutputForm form) { return form_writers[static_cast<int>(form)]; }

}  // namespace

void say_sections(const PcgFile& file, const FileOutcome& outcome)
{
    char text[3 * (sizeof(ShownText) + 128)];
    describe_sections(text, sizeof text, file.path, file.header, pcg_file_size(file.stream),
                      outcome);
    (void)std::fputs(text, stderr);
}

bool open_input(PcgFile& file, const char* path)
{
    return open_pcg_file(file, path, input_read_buffer, sizeof input_read_buffer);
}

int with_missing_programs(const Selection& selection, const PcgFile& file,
                          const FileOutcome& outcome, int status)
{
    // The programs shown are the records read of their section, which may be fewer than the
    // header counts where the section ended early.
    const std::int32_t count = program_count(file.header);
    std::int32_t read = count;
    if (outcome.programs_shown && !complete(outcome.programs) && outcome.programs.read < count)
        read = outcome.programs.read;
    if (report_missing_programs(selection, file.path, count, read) && status == exit_complete)
        return exit_missing_program;
    return status;
}

int dump_file(PcgFile& file, OutputForm form)
{
    if (is_pcg_file(file.stream, &file.header) == 0) {
        if (file.stream != nullptr && std::ferror(file.stream))
            (void)std::fprintf(stderr, "%s: %s\n", shown_text(file.path).text,
                               std::strerror(errno));
        else
            (void)std::fprintf(stderr, "%s is not a KORG pcg file\n", shown_text(file.path).text);
        return exit_no_report;
    }
    FileOutcome outcome;
    return run_status(form_writer(form)(file, Selection{}, outcome), false);
}

int finish_output(int status)
{
    const int write_error = out_flush();
    if (write_error == 0) return status;
    // A reader that went away (a closed pipe) is no error worth a word.
    if (write_error != EPIPE)
        (void)std::fprintf(stderr, "pcgdump: write error: %s\n", std::strerror(write_error));
    return exit_no_report;
}

namespace {

// The whole run for one input: open, check, print in the chosen form, close, flush. Every
// program asked for and not in the file is named, whatever else became of the run; a listing
// that ended early and a write error both outweigh a missing program.
int dump_input(const Options& options)
{
    PcgFile file;
    const bool is_pcg = open_input(file, options.path);
    int status = exit_no_report;
    FileOutcome outcome;
    if (is_pcg) {
        mark_named_programs(options.selection, file, false);
        status = run_status(form_writer(options.form)(file, options.selection, outcome), false);
        say_sections(file, outcome);
    }
    close_pcg_file(file);
    status = finish_output(status);
    if (!is_pcg) return status;
    return with_missing_programs(options.selection, file, outcome, status);
}

// Answers whether the run prints text, which Windows writes with its own line ends (CR LF): the
// report, the comparison's lines, the usage and the version. The JSON documents, the page and the
// file that -r puts back together are bytes, the same on every platform.
bool prints_text(const Options& options)
{
    if (options.action != Action::dump) return true;
    if (options.revert || options.edit_count > 0) return false;
    return options.form == OutputForm::report;
}

}  // namespace

int run(const Options& options)
{
    use_output_mode(prints_text(options));
    switch (options.action) {
    case Action::help: print_help(); return finish_output(exit_complete);
    case Action::version: print_version(); return finish_output(exit_complete);
    case Action::usage_error: return exit_usage;
    case Action::dump: break;
    }
    if (options.revert) return revert_file(options.path, options.output_path, json_record_text);
    if (options.edit_count > 0)
        return edit_file(options.path, options.output_path, options.edits, options.edit_count);
    out_masks_control_bytes = stdout_is_terminal();
    if (options.catalog != nullptr) {
        CatalogRequest request;
        request.database = options.catalog;
        request.paths = options.paths;
        request.path_count = options.path_count;
        request.prune = options.prune;
        request.rehash = options.rehash;
        return run_catalog(request);
    }
    if (options.compare && one_stream_input(options.path, options.new_path)) {
        (void)std::fprintf(stderr,
                           "pcgdump: --diff: %s and %s are one pipe, whose bytes can be read for "
                           "one of the files only; try 'pcgdump --help'\n",
                           shown_text(options.path).text, shown_text(options.new_path).text);
        return exit_usage;
    }
    if (options.git_diff) return run_git_diff(options);
    if (options.textconv) return run_textconv(options);
    if (options.compare) {
        DiffRequest request;
        request.old_label = options.labels[0];
        request.new_label = options.labels[1];
        request.stat = options.stat;
        return diff_paths(options.path, options.new_path, options.selection,
                          options.form == OutputForm::json, request);
    }
    if (options.path_count > 0) return dump_json_lines(options);
    return dump_input(options);
}

}  // namespace pcgdump
