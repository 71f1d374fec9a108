#include "format/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "output/out_format.h"

namespace pcgdump {

bool stream_can_seek(std::FILE* stream) { return lseek(fileno(stream), 0, SEEK_CUR) >= 0; }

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

std::int64_t read_some(std::FILE* stream, std::uint8_t* into, std::size_t size)
{
    for (;;) {
        const ssize_t got = read(fileno(stream), into, size);
        if (got < 0 && errno == EINTR) continue;
        return got;
    }
}

bool write_all(int fd, const std::uint8_t* bytes, std::size_t size)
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

std::FILE* reopen_from_start(int fd)
{
    std::FILE* const stream = lseek(fd, 0, SEEK_SET) == 0 ? fdopen(fd, "rb") : nullptr;
    if (stream == nullptr) {
        const int error = errno;
        (void)close(fd);
        errno = error;
    }
    return stream;
}

void close_descriptor(int fd) { (void)close(fd); }

std::int64_t stream_size(std::FILE* stream)
{
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return static_cast<std::int64_t>(status.st_size);
}

int stream_descriptor(std::FILE* stream) { return fileno(stream); }

std::size_t read_at(int fd, std::uint8_t* into, std::size_t size, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, into + done, size - done, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
        offset += got;
    }
    return done;
}

}  // namespace pcgdump
