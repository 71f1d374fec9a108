#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// The in-memory file that holds the current input; it lives as long as the process.
int input_fd = -1;

// The in-memory file that takes standard output while it is captured, the text read back from
// it, and a descriptor of /dev/null to send standard output back to.
int capture_fd = -1;
std::string captured;
int null_out_fd = -1;

// A copy of standard error taken at start-up, for the messages of fuzz_check: the fuzzer may
// close standard error to keep the tool's own messages out of its log.
int message_fd = STDERR_FILENO;

// Writes a message whole, or as much of it as the descriptor takes.
void write_message(const char* text)
{
    std::size_t done = 0;
    const std::size_t length = std::strlen(text);
    while (done < length) {
        const ssize_t n = write(message_fd, text + done, length - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Stops the run when the fuzzing machinery itself fails, which no input can cause.
void fail_setup(const char* what)
{
    write_message("fuzz set-up failed: ");
    write_message(what);
    write_message("\n");
    std::abort();
}

}  // namespace

void fuzz_start_up()
{
    const int copy = dup(STDERR_FILENO);
    if (copy >= 0) message_fd = copy;

    (void)std::fflush(stdout);
    const int null_fd = open("/dev/null", O_WRONLY);
    if (null_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0) fail_setup("/dev/null");
    close(null_fd);

    input_fd = memfd_create("pcgdump-fuzz-input", MFD_CLOEXEC);
    if (input_fd < 0) fail_setup("memfd_create");
    capture_fd = memfd_create("pcgdump-fuzz-output", MFD_CLOEXEC);
    null_out_fd = dup(STDOUT_FILENO);
    if (capture_fd < 0 || null_out_fd < 0) fail_setup("memfd_create");
}

void capture_begin()
{
    if (capture_fd < 0) fail_setup("fuzz_start_up was not called");
    (void)std::fflush(stdout);
    if (ftruncate(capture_fd, 0) != 0 || lseek(capture_fd, 0, SEEK_SET) != 0)
        fail_setup("ftruncate");
    if (dup2(capture_fd, STDOUT_FILENO) < 0) fail_setup("dup2");
}

const std::string& capture_end()
{
    (void)std::fflush(stdout);
    const off_t size = lseek(capture_fd, 0, SEEK_CUR);
    if (size < 0) fail_setup("lseek");
    captured.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < captured.size()) {
        const ssize_t n = pread(capture_fd, captured.data() + done, captured.size() - done,
                                static_cast<off_t>(done));
        if (n <= 0) fail_setup("pread");
        done += static_cast<std::size_t>(n);
    }
    if (dup2(null_out_fd, STDOUT_FILENO) < 0) fail_setup("dup2");
    return captured;
}

std::FILE* open_input_stream(const std::uint8_t* data, std::size_t size)
{
    if (input_fd < 0) fail_setup("fuzz_start_up was not called");
    if (ftruncate(input_fd, 0) != 0) fail_setup("ftruncate");
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(input_fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) fail_setup("pwrite");
        done += static_cast<std::size_t>(n);
    }
    // The stream reads through a descriptor of its own; its position starts at 0.
    const int stream_fd = dup(input_fd);
    if (stream_fd < 0 || lseek(stream_fd, 0, SEEK_SET) != 0) fail_setup("dup");
    std::FILE* stream = fdopen(stream_fd, "rb");
    if (stream == nullptr) fail_setup("fdopen");
    return stream;
}

void fuzz_check(bool holds, const char* promise) { fuzz_check(holds, nullptr, promise); }

void fuzz_check(bool holds, const char* routine, const char* promise)
{
    if (holds) return;
    write_message("fuzz check failed: ");
    if (routine != nullptr) {
        write_message(routine);
        write_message(" ");
    }
    write_message(promise);
    write_message("\n");
    std::abort();
}
