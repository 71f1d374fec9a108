#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"
#include "format/pcg_format.h"
#include "output/out_format.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// The file is read in records of a few dozen bytes; a buffer this size makes few, large reads.
// A pipe is copied through it before it becomes the stream's buffer.
char pcg_read_buffer[std::size_t{64} * 1024];

// Answers the directory for temporary files: TMPDIR, as users set it, or else the system's.
const char* temp_directory()
{
    const char* const dir = std::getenv("TMPDIR");
    return dir != nullptr && dir[0] != '\0' ? dir : P_tmpdir;
}

// Answers a descriptor of a new, empty file in dir that no name reaches, so that nothing is
// left behind however the run ends, or -1 with errno set.
int open_unnamed_file(const char* dir)
{
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // A file system without unnamed files: a named one, whose name goes at once.
        char path[PATH_MAX];
        if (format_into(path, sizeof path, "%s/pcgdump-XXXXXX", dir) >= sizeof path) {
            errno = ENAMETOOLONG;
            return -1;
        }
        fd = mkostemp(path, O_CLOEXEC);
        if (fd >= 0) (void)unlink(path);
    }
    // Where a standard stream was closed, its number would go to the copy, and the report or
    // a message could be written into it: the copy takes a number above them.
    if (fd >= 0 && fd <= STDERR_FILENO) {
        const int above = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int error = errno;
        (void)close(fd);
        errno = error;
        fd = above;
    }
    return fd;
}

// Writes all of the bytes to the descriptor; answers false, with errno set, when it cannot.
bool write_all(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies all that the descriptor yields into a new unnamed temporary file and answers a stream
// over the copy at its start, or nullptr after saying why on standard error. Messages to
// standard error are the last word: their results are dropped on purpose.
std::FILE* copy_to_temporary_file(int in)
{
    const char* const dir = temp_directory();
    const int copy = open_unnamed_file(dir);
    if (copy < 0) {
        (void)std::fprintf(stderr, "pcgdump: cannot make a temporary file in %s: %s\n",
                           shown_text(dir).text, std::strerror(errno));
        return nullptr;
    }
    for (;;) {
        const ssize_t got = read(in, pcg_read_buffer, sizeof pcg_read_buffer);
        if (got == 0) break;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            (void)std::fprintf(stderr, "%s: %s\n", shown_text(pcg_path).text, std::strerror(errno));
            (void)close(copy);
            return nullptr;
        }
        if (!write_all(copy, pcg_read_buffer, static_cast<std::size_t>(got))) {
            (void)std::fprintf(stderr, "pcgdump: cannot write a temporary file in %s: %s\n",
                               shown_text(dir).text, std::strerror(errno));
            (void)close(copy);
            return nullptr;
        }
    }
    std::FILE* const stream = lseek(copy, 0, SEEK_SET) == 0 ? fdopen(copy, "rb") : nullptr;
    if (stream == nullptr) {
        (void)std::fprintf(stderr, "pcgdump: cannot read a temporary file in %s: %s\n",
                           shown_text(dir).text, std::strerror(errno));
        (void)close(copy);
    }
    return stream;
}

}  // namespace

bool open_input(const char* path)
{
    pcg_path = path;
    pcg_stream = std::strcmp(path, "-") == 0 ? stdin : std::fopen(path, "rb");
    if (pcg_stream == nullptr) {
        (void)std::fprintf(stderr, "%s: %s\n", shown_text(pcg_path).text, std::strerror(errno));
        return false;
    }
    // The listings seek to their sections: an input that cannot go back is read from a copy.
    if (lseek(fileno(pcg_stream), 0, SEEK_CUR) < 0) {
        std::FILE* const copy = copy_to_temporary_file(fileno(pcg_stream));
        (void)std::fclose(pcg_stream);  // only read, and copied: closing it can lose nothing
        pcg_stream = copy;
        if (pcg_stream == nullptr) return false;
    }
    // Should the stream refuse the buffer, it keeps its own, and only the reads are smaller.
    (void)std::setvbuf(pcg_stream, pcg_read_buffer, _IOFBF, sizeof pcg_read_buffer);
    return true;
}

void close_input()
{
    (void)std::fclose(pcg_stream);
    pcg_stream = nullptr;
}

}  // namespace pcgdump
