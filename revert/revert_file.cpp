/*
 * Turns a JSON document into the binary file it describes in two stages: the document is read into
 * one static plan, and only when that succeeds is the plan written to an output target. Refusals
 * and failures stay distinct up to the exit status. One entry point works from paths and commits
 * the output after a complete write; the other writes to a descriptor its caller owns. Both share
 * the static plan, so two conversions must not overlap in one process.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/terminal.h"
#include "revert/document_reader.h"
#include "revert/file_layout.h"
#include "revert/file_output.h"
#include "revert/revert.h"

namespace pcgdump {

namespace {

// The file as the document describes it; large enough to be kept out of the stack.
FilePlan plan;

// Reads the document and writes the file it describes into the target from its start, and
// answers the exit status; the file's size goes to `size`.
int write_from_document(int doc_fd, const char* name, OutputTarget& target, std::int64_t* size,
                        RecordText record_text)
{
    // The plan outlives each call, so a second conversion in the same process would otherwise
    // start from the previous document's contents.
    plan = FilePlan{};
    layout_begin();
    const ReadResult read = read_document(doc_fd, name, plan, record_text);
    if (read != ReadResult::done) {
        layout_end();
        return read == ReadResult::refused ? revert_refused : revert_failed;
    }
    const char* member = "";
    const char* why = "";
    const LayoutResult laid = write_file(plan, target, &member, &why);
    // Saved at once because layout_end may change errno; it is put back before the write error is
    // reported.
    const int error = errno;
    layout_end();
    if (laid == LayoutResult::refused) {
        (void)std::fprintf(stderr, "pcgdump: %s:%ld:%ld: %s: %s\n", shown_text(name).text,
                           plan.end_line, plan.end_column, member, why);
        return revert_refused;
    }
    if (laid == LayoutResult::told) return revert_failed;
    if (laid == LayoutResult::failed) {
        errno = error;
        report_write_error(target);
        return revert_failed;
    }
    *size = plan.size;
    return revert_written;
}

}  // namespace

int revert_file(const char* doc_path, const char* out_path, RecordText record_text)
{
    const bool from_stdin = std::strcmp(doc_path, "-") == 0;
    const char* const name = from_stdin ? "(standard input)" : doc_path;
    const int doc_fd = from_stdin ? 0 : open_document(doc_path);
    if (doc_fd < 0) {
        (void)std::fprintf(stderr, "pcgdump: %s: %s\n", shown_text(doc_path).text,
                           std::strerror(errno));
        return revert_failed;
    }
    widen_input_pipe(doc_fd);
    // The three checks below only print and fall through, so this status stands for them and the
    // document is still closed at the end.
    int status = revert_refused;
    if (out_path != nullptr && is_same_file(out_path, doc_fd)) {
        (void)std::fprintf(stderr,
                           "pcgdump: %s is the document being read; it is not written over\n",
                           shown_text(out_path).text);
    } else if (out_path == nullptr && is_terminal(1)) {
        (void)std::fprintf(stderr,
                           "pcgdump: the PCG file is binary and is not written to a terminal; "
                           "use -o OUT or redirect standard output\n");
    } else if (out_path != nullptr && is_terminal_path(out_path)) {
        (void)std::fprintf(stderr,
                           "pcgdump: %s is a terminal; the PCG file is binary and is not "
                           "written to one\n",
                           shown_text(out_path).text);
    } else {
        OutputTarget target;
        std::int64_t size = 0;
        // From here a failure is the default, which also covers an output that cannot be opened.
        status = revert_failed;
        if (open_output(target, out_path)) {
            status = write_from_document(doc_fd, name, target, &size, record_text);
            if (status == revert_written && !commit_output(target, size)) status = revert_failed;
            // Runs after a successful commit as well as after a failure.
            discard_output(target);
        }
    }
    // Standard input was not opened here, so it is left open.
    if (!from_stdin) close_scratch(doc_fd);
    return status;
}

int revert_into(int doc_fd, const char* name, int out_fd, RecordText record_text)
{
    OutputTarget target;
    target.fd = out_fd;
    std::int64_t size = 0;
    return write_from_document(doc_fd, name, target, &size, record_text);
}

}  // namespace pcgdump
