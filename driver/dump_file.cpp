#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/driver.h"
#include "format/pcg_format.h"
#include "html/html.h"
#include "listing/listing.h"

const char* pcg_path = nullptr;

namespace {

// The file is read in records of a few dozen bytes; a buffer this size makes few, large reads.
char pcg_read_buffer[std::size_t{64} * 1024];

// Messages to standard error are the last word: a failure to write them has nowhere to be told,
// so their results are dropped on purpose.

// Answers whether the stream holds a PCG file, its header loaded; says why not on standard error.
bool pcg_file_checked()
{
    if (is_pcg_file(pcg_stream, &pcg_header) != 0) return true;
    // A read that failed for a reason other than the end of the file (the path names a
    // directory, say) is no verdict on the contents: report the reason instead.
    if (pcg_stream != nullptr && std::ferror(pcg_stream))
        (void)std::fprintf(stderr, "%s: %s\n", pcg_path, std::strerror(errno));
    else
        (void)std::fprintf(stderr, "%s is not a KORG pcg file\n", pcg_path);
    return false;
}

// Opens the path, has one output form write the open file, closes it and flushes the output:
// the run every form shares, with its messages. Answers the exit status.
template <class Form>
int run_path(const char* path, Form form)
{
    pcg_path = path;
    pcg_stream = std::fopen(pcg_path, "rb");
    if (pcg_stream == nullptr) {
        (void)std::fprintf(stderr, "%s: %s\n", pcg_path, std::strerror(errno));
        return exit_no_report;
    }
    // Should the stream refuse the buffer, it keeps its own, and only the reads are smaller.
    (void)std::setvbuf(pcg_stream, pcg_read_buffer, _IOFBF, sizeof pcg_read_buffer);
    int status = form();
    (void)std::fclose(pcg_stream);  // the file was only read: closing it can lose nothing
    pcg_stream = nullptr;

    const int write_error = out_flush();
    if (write_error != 0) {
        // A reader that went away (a closed pipe) is no error worth a word.
        if (write_error != EPIPE)
            (void)std::fprintf(stderr, "pcgdump: write error: %s\n", std::strerror(write_error));
        status = exit_no_report;
    }
    return status;
}

}  // namespace

int dump_file()
{
    if (!pcg_file_checked()) return exit_no_report;
    out_printf("\nKORG PCG file %s\n\n", pcg_path);

    // Every listing runs, whatever became of the one before it.
    const bool names_complete = list_program_names();
    const bool drums_complete = list_drum_kits();
    const bool programs_complete = list_program_data();
    return names_complete && drums_complete && programs_complete ? exit_complete : exit_incomplete;
}

int dump_path(const char* path) { return run_path(path, dump_file); }

int html_path(const char* path, const pcgdump::Selection& selection)
{
    return run_path(path, [&selection] {
        return pcg_file_checked() ? pcgdump::write_html(selection) : exit_no_report;
    });
}
