#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstdlib>
#include <cstring>

namespace {

// The standard descriptors, which Windows's C runtime numbers as POSIX does without naming them.
constexpr int stdout_fd = 1;
constexpr int stderr_fd = 2;

#if defined(_WIN32)
constexpr const char* null_device = "NUL";
#else
constexpr const char* null_device = "/dev/null";
#endif

// Answers a descriptor of a new, empty file that lives as long as the process: in memory on
// Linux, elsewhere a temporary file of the C library's.
int memory_file(const char* name)
{
#if defined(__linux__)
    return memfd_create(name, MFD_CLOEXEC);
#else
    (void)name;
    std::FILE* const file = std::tmpfile();
    return file != nullptr ? dup(fileno(file)) : -1;
#endif
}

// Empties the file behind a descriptor.
bool truncate_file(int fd)
{
#if defined(_WIN32)
    return _chsize_s(fd, 0) == 0;
#else
    return ftruncate(fd, 0) == 0;
#endif
}

// Moves a descriptor to an offset, for the reads and writes at an offset that follow.
bool seek_to(int fd, std::size_t offset)
{
    return lseek(fd, static_cast<long>(offset), SEEK_SET) == static_cast<long>(offset);
}

// The in-memory file that holds the current input; it lives as long as the process.
int input_fd = -1;

// The in-memory file that takes standard output while it is captured, the text read back from
// it, and a descriptor of /dev/null to send standard output back to.
int capture_fd = -1;
std::string captured;
int null_out_fd = -1;

// A copy of standard error taken at start-up, for the messages of fuzz_check: the fuzzer may
// close standard error to keep the tool's own messages out of its log.
int message_fd = stderr_fd;

// Writes a message whole, or as much of it as the descriptor takes.
void write_message(const char* text)
{
    std::size_t done = 0;
    const std::size_t length = std::strlen(text);
    while (done < length) {
        const auto n = write(message_fd, text + done, static_cast<unsigned>(length - done));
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
    const int copy = dup(stderr_fd);
    if (copy >= 0) message_fd = copy;

    (void)std::fflush(stdout);
    const int null_fd = open(null_device, O_WRONLY);
    if (null_fd < 0 || dup2(null_fd, stdout_fd) < 0) fail_setup(null_device);
    close(null_fd);

    input_fd = memory_file("pcgdump-fuzz-input");
    if (input_fd < 0) fail_setup("memfd_create");
    capture_fd = memory_file("pcgdump-fuzz-output");
    null_out_fd = dup(stdout_fd);
    if (capture_fd < 0 || null_out_fd < 0) fail_setup("memfd_create");
}

void capture_begin()
{
    if (capture_fd < 0) fail_setup("fuzz_start_up was not called");
    (void)std::fflush(stdout);
    if (!truncate_file(capture_fd) || lseek(capture_fd, 0, SEEK_SET) != 0) fail_setup("ftruncate");
    if (dup2(capture_fd, stdout_fd) < 0) fail_setup("dup2");
}

const std::string& capture_end()
{
    (void)std::fflush(stdout);
    const auto size = lseek(capture_fd, 0, SEEK_CUR);
    if (size < 0 || !seek_to(capture_fd, 0)) fail_setup("lseek");
    captured.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < captured.size()) {
        const auto n =
            read(capture_fd, captured.data() + done, static_cast<unsigned>(captured.size() - done));
        if (n <= 0) fail_setup("read");
        done += static_cast<std::size_t>(n);
    }
    if (dup2(null_out_fd, stdout_fd) < 0) fail_setup("dup2");
    return captured;
}

int fuzz_scratch_file(const char* name) { return memory_file(name); }

std::FILE* open_input_stream(const std::uint8_t* data, std::size_t size)
{
    if (input_fd < 0) fail_setup("fuzz_start_up was not called");
    if (!truncate_file(input_fd) || !seek_to(input_fd, 0)) fail_setup("ftruncate");
    std::size_t done = 0;
    while (done < size) {
        const auto n = write(input_fd, data + done, static_cast<unsigned>(size - done));
        if (n <= 0) fail_setup("write");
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
