#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/driver.h"
#include "format/pcg_format.h"
#include "listing/listing.h"
#include "output/out.h"

namespace pcgdump {

const char* pcg_path = nullptr;

namespace {

// What is read through the stream itself, the header and any records read one by one, comes
// through this buffer in few, large reads; the listings read their sections in blocks of their
// own (format/section_reader.h).
char pcg_read_buffer[std::size_t{64} * 1024];

}  // namespace

// Messages to standard error are the last word: a failure to write them has nowhere to be told,
// so their results are dropped on purpose.

int dump_file()
{
    if (is_pcg_file(pcg_stream, &pcg_header) == 0) {
        // A read that failed for a reason other than the end of the file (the path names a
        // directory, say) is no verdict on the contents: report the reason instead.
        if (pcg_stream != nullptr && std::ferror(pcg_stream))
            (void)std::fprintf(stderr, "%s: %s\n", pcg_path, std::strerror(errno));
        else
            (void)std::fprintf(stderr, "%s is not a KORG pcg file\n", pcg_path);
        return exit_no_report;
    }
    out_printf("\nKORG PCG file %s\n\n", pcg_path);

    // Every listing runs, whatever became of the one before it.
    const bool names_complete = list_program_names();
    const bool drums_complete = list_drum_kits();
    const bool programs_complete = list_program_data();
    return names_complete && drums_complete && programs_complete ? exit_complete : exit_incomplete;
}

int dump_path(const char* path)
{
    pcg_path = path;
    pcg_stream = std::fopen(pcg_path, "rb");
    if (pcg_stream == nullptr) {
        (void)std::fprintf(stderr, "%s: %s\n", pcg_path, std::strerror(errno));
        return exit_no_report;
    }
    // Should the stream refuse the buffer, it keeps its own, and only the reads are smaller.
    (void)std::setvbuf(pcg_stream, pcg_read_buffer, _IOFBF, sizeof pcg_read_buffer);
    int status = dump_file();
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

}  // namespace pcgdump
