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
#include "revert/revert.h"

namespace pcgdump {

// Messages to standard error are the last word: a failure to write them has nowhere to be told,
// so their results are dropped on purpose.

namespace {

// Prints the input in one form as the selection chooses, keeping what it read of each section
// in outcome where the form tells it; answers whether what the form showed is complete.
using FormWriter = bool (*)(const Selection& selection, FileOutcome& outcome);

// The writer of each output form, in the order of OutputForm.
constexpr FormWriter form_writers[] = {
    write_report,  // OutputForm::report
    write_json,    // OutputForm::json
    write_html,    // OutputForm::html
};

// Answers the writer of an output form.
FormWriter form_writer(OutputForm form) { return form_writers[static_cast<int>(form)]; }

// Appends to text, in the report's words, how one section shown ended when it did not end
// whole: its size is negative, it lies outside the file, or the file holds only some of its
// records. The words are worked out from the header and the file's size, so that every form
// says the same.
void describe_section(char* text, std::size_t room, const char* path, const char* title,
                      const char* records, PcgSection section, std::int32_t record_size,
                      std::int64_t file_size, const SectionOutcome& outcome)
{
    const std::size_t used = std::strlen(text);
    if (used + 1 >= room) return;
    char* const to = text + used;
    const std::size_t left = room - used;
    const ShownText shown = shown_text(path);
    if (section.size < 0) {
        (void)std::snprintf(to, left, "pcgdump: %s: the %s section's size, %ld, is negative\n",
                            shown.text, title, static_cast<long>(section.size));
        return;
    }
    if (complete(outcome)) return;
    const std::int64_t count = section_count(section, record_size);
    if (!outcome.reached || (file_size >= 0 && section.offset >= file_size)) {
        (void)std::snprintf(to, left,
                            "pcgdump: %s: the %s section, at offset %ld, lies outside the file\n",
                            shown.text, title, static_cast<long>(section.offset));
        return;
    }
    const std::int64_t room_in_file = file_size >= 0 ? file_size - section.offset : 0;
    const std::int64_t held = file_size >= 0 ? room_in_file / record_size : outcome.read;
    if (held < count)
        (void)std::snprintf(to, left, "pcgdump: %s: the file holds %lld of its %lld %s\n",
                            shown.text, static_cast<long long>(held), static_cast<long long>(count),
                            records);
    else
        (void)std::snprintf(to, left,
                            "pcgdump: %s: the %s section ends early, after %lld of its %ld bytes\n",
                            shown.text, title, static_cast<long long>(room_in_file),
                            static_cast<long>(section.size));
}

// Says on standard error, once for each section shown, which one did not end whole.
void say_sections(const FileOutcome& outcome)
{
    char text[3 * (sizeof(ShownText) + 128)];
    describe_sections(text, sizeof text, pcg_path, pcg_header, stream_size(pcg_stream), outcome);
    (void)std::fputs(text, stderr);
}

}  // namespace

void describe_sections(char* text, std::size_t room, const char* path, const PcgHeader& header,
                       std::int64_t file_size, const FileOutcome& outcome)
{
    if (room == 0) return;
    text[0] = '\0';
    if (outcome.names_shown)
        describe_section(text, room, path, "program-name", "program names",
                         pcg_section(header, names_entry), program_name_size, file_size,
                         outcome.names);
    if (outcome.drums_shown)
        describe_section(text, room, path, "drum-kit", "drum entries",
                         pcg_section(header, drums_entry), drum_entry_size, file_size,
                         outcome.drums);
    if (outcome.programs_shown)
        describe_section(text, room, path, "program-data", "program records",
                         pcg_section(header, programs_entry), program_record_size, file_size,
                         outcome.programs);
}

int dump_file(OutputForm form)
{
    if (is_pcg_file(pcg_stream, &pcg_header) == 0) {
        if (pcg_stream != nullptr && std::ferror(pcg_stream))
            (void)std::fprintf(stderr, "%s: %s\n", shown_text(pcg_path).text, std::strerror(errno));
        else
            (void)std::fprintf(stderr, "%s is not a KORG pcg file\n", shown_text(pcg_path).text);
        return exit_no_report;
    }
    FileOutcome outcome;
    return run_status(form_writer(form)(Selection{}, outcome), false);
}

namespace {

// Hands what is left of the output to standard output and answers the status, which becomes
// exit_no_report when some of the output could not be written.
int finish_output(int status)
{
    const int write_error = out_flush();
    if (write_error == 0) return status;
    // A reader that went away (a closed pipe) is no error worth a word.
    if (write_error != EPIPE)
        (void)std::fprintf(stderr, "pcgdump: write error: %s\n", std::strerror(write_error));
    return exit_no_report;
}

// The whole run for one input: open, check, print in the chosen form, close, flush. Every
// program asked for and not in the file is named, whatever else became of the run; a listing
// that ended early and a write error both outweigh a missing program.
int dump_input(const Options& options)
{
    const bool is_pcg = open_report_input(options.path);
    int status = exit_no_report;
    FileOutcome outcome;
    if (is_pcg) {
        status = run_status(form_writer(options.form)(options.selection, outcome), false);
        say_sections(outcome);
    }
    close_report_input();
    status = finish_output(status);
    if (is_pcg && report_missing_programs(options.selection, pcg_path, program_count(pcg_header)) &&
        status == exit_complete)
        status = exit_missing_program;
    return status;
}

}  // namespace

int run(const Options& options)
{
    switch (options.action) {
    case Action::help: print_help(); return finish_output(exit_complete);
    case Action::version: print_version(); return finish_output(exit_complete);
    case Action::usage_error: return exit_usage;
    case Action::dump: break;
    }
    if (options.revert) return revert_file(options.path, options.output_path);
    out_masks_control_bytes = stdout_is_terminal();
    if (options.catalog != nullptr) {
        CatalogRequest request;
        request.database = options.catalog;
        request.paths = options.paths;
        request.path_count = options.path_count;
        request.prune = options.prune;
        return run_catalog(request);
    }
    if (options.compare)
        return diff_paths(options.path, options.new_path, options.selection,
                          options.form == OutputForm::json);
    return dump_input(options);
}

}  // namespace pcgdump
