#include <cerrno>
#include <cstdio>
#include <cstring>

#include "diff/diff.h"

#include "driver/driver.h"
#include "driver/options.h"
#include "format/pcg_format.h"
#include "html/html.h"
#include "json/json.h"
#include "listing/listing.h"
#include "output/out.h"
#include "output/terminal.h"

namespace pcgdump {

const char* pcg_path = nullptr;

// Messages to standard error are the last word: a failure to write them has nowhere to be told,
// so their results are dropped on purpose.

namespace {

// The writer of each output form, in the order of OutputForm. Each prints the input, whose
// header has passed the check, as the selection chooses, and answers exit_complete or
// exit_incomplete.
using FormWriter = int (*)(const Selection& selection);
constexpr FormWriter form_writers[] = {
    write_report,  // OutputForm::report
    write_json,    // OutputForm::json
    write_html,    // OutputForm::html
};

// Answers the writer of an output form.
FormWriter form_writer(OutputForm form) { return form_writers[static_cast<int>(form)]; }

}  // namespace

int dump_file(OutputForm form)
{
    return check_pcg_header() ? form_writer(form)(Selection{}) : exit_no_report;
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

// Names on standard error every program that the selection asks for by its label and that no
// record of the input carries, and answers whether there was one. The first record to carry a
// label is the one at the index of its slot.
bool report_missing_programs(const Selection& selection)
{
    if (!selection.by_label) return false;
    const std::int32_t count =
        section_count(pcg_section(pcg_header, programs_entry), program_record_size);
    bool missing = false;
    for (int slot = 0; slot < program_label_count; ++slot) {
        if (!selection.label_chosen[slot] || slot < count) continue;
        (void)std::fprintf(stderr, "pcgdump: no program %s in %s\n", program_label(slot),
                           shown_text(pcg_path).text);
        missing = true;
    }
    for (int i = 0; i < selection.record_chosen_count; ++i) {
        const std::int32_t index = selection.record_chosen[i];
        if (index < count) continue;
        (void)std::fprintf(stderr, "pcgdump: no program %s/%d in %s\n", program_label(index),
                           static_cast<int>(index), shown_text(pcg_path).text);
        missing = true;
    }
    return missing;
}

// The whole run for one input: open, check, print in the chosen form, close, flush. A listing
// that ended early and a write error both outweigh a missing program.
int dump_input(const Options& options)
{
    if (!open_input(options.path)) return exit_no_report;
    const bool is_pcg = check_pcg_header();
    int status = exit_no_report;
    if (is_pcg) status = form_writer(options.form)(options.selection);
    close_input();
    status = finish_output(status);
    if (is_pcg && report_missing_programs(options.selection) && status == exit_complete)
        status = exit_missing_program;
    return status;
}

}  // namespace

bool check_pcg_header()
{
    if (is_pcg_file(pcg_stream, &pcg_header) != 0) return true;
    // A read that failed for a reason other than the end of the file (the path names a
    // directory, say) is no verdict on the contents: report the reason instead.
    if (pcg_stream != nullptr && std::ferror(pcg_stream))
        (void)std::fprintf(stderr, "%s: %s\n", shown_text(pcg_path).text, std::strerror(errno));
    else
        (void)std::fprintf(stderr, "%s is not a KORG pcg file\n", shown_text(pcg_path).text);
    return false;
}

int run(const Options& options)
{
    switch (options.action) {
    case Action::help: print_help(); return finish_output(exit_complete);
    case Action::version: print_version(); return finish_output(exit_complete);
    case Action::usage_error: return exit_usage;
    case Action::dump: break;
    }
    out_masks_control_bytes = stdout_is_terminal();
    if (options.compare)
        return diff_paths(options.path, options.new_path, options.selection,
                          options.form == OutputForm::json);
    return dump_input(options);
}

}  // namespace pcgdump
