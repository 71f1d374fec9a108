#include "revert/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/file_io.h"
#include "output/out_format.h"

namespace pcgdump {

namespace {

// The copy to standard output goes through a buffer of this size.
constexpr std::size_t copy_buffer_size = std::size_t{64} * 1024;
std::uint8_t copy_buffer[copy_buffer_size];

// Answers the directory for scratch files: TMPDIR, as users set it, or else the system's.
const char* scratch_directory()
{
    const char* const dir = std::getenv("TMPDIR");
    return dir != nullptr && dir[0] != '\0' ? dir : P_tmpdir;
}

// Answers the mode a new OUT gets: an existing file's own, else what the umask leaves of 0666.
mode_t output_mode(const char* path)
{
    struct stat status {};
    if (path != nullptr && stat(path, &status) == 0) return status.st_mode & 07777;
    const mode_t mask = umask(0);
    (void)umask(mask);
    return 0666 & ~mask;
}

// Copies the first size bytes of the scratch file to the descriptor.
bool copy_out(int from, int to, std::int64_t size)
{
    for (std::int64_t at = 0; at < size;) {
        const std::int64_t left = size - at;
        const std::size_t want = left < static_cast<std::int64_t>(copy_buffer_size)
                                     ? static_cast<std::size_t>(left)
                                     : copy_buffer_size;
        errno = EIO;
        const std::size_t got = read_at(from, copy_buffer, want, at);
        if (got == 0) return false;
        if (!write_all(to, copy_buffer, got)) return false;
        at += static_cast<std::int64_t>(got);
    }
    return true;
}

}  // namespace

int open_scratch_file()
{
    const char* const dir = scratch_directory();
    const int fd = open_unnamed_file(dir);
    if (fd < 0)
        (void)std::fprintf(stderr, "pcgdump: cannot make a temporary file in %s: %s\n", dir,
                           std::strerror(errno));
    return fd;
}

int open_document(const char* path) { return open(path, O_RDONLY | O_CLOEXEC); }

bool is_terminal(int fd) { return isatty(fd) != 0; }

bool is_same_file(const char* out_path, int fd)
{
    struct stat out {};
    struct stat in {};
    return stat(out_path, &out) == 0 && fstat(fd, &in) == 0 && out.st_dev == in.st_dev &&
           out.st_ino == in.st_ino;
}

bool open_output(OutputTarget& target, const char* out_path)
{
    target = OutputTarget{};
    target.path = out_path;
    struct stat status {};
    // A device or a pipe is written into at the end; only a regular file, or none, is replaced.
    const bool replace =
        out_path != nullptr && (stat(out_path, &status) != 0 || S_ISREG(status.st_mode));
    if (!replace) {
        target.fd = open_scratch_file();
        return target.fd >= 0;
    }
    // The temporary file lies in OUT's directory, so that the rename stays on one file system.
    const char* const slash = std::strrchr(out_path, '/');
    const std::size_t dir_length =
        slash == nullptr ? 0 : static_cast<std::size_t>(slash - out_path) + 1;
    constexpr char temp_name[] = ".pcgdump-XXXXXX";
    if (dir_length + sizeof temp_name > sizeof target.temp_path) {
        (void)std::fprintf(stderr, "pcgdump: %s: %s\n", out_path, std::strerror(ENAMETOOLONG));
        return false;
    }
    std::memcpy(target.temp_path, out_path, dir_length);
    std::memcpy(target.temp_path + dir_length, temp_name, sizeof temp_name);
    target.fd = mkostemp(target.temp_path, O_CLOEXEC);
    // A number of a standard stream that was closed would let a message into the file.
    if (target.fd >= 0 && target.fd <= STDERR_FILENO) {
        const int above = fcntl(target.fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        (void)close(target.fd);
        target.fd = above;
    }
    if (target.fd < 0) {
        (void)std::fprintf(stderr, "pcgdump: cannot write beside %s: %s\n", out_path,
                           std::strerror(errno));
        target.temp_path[0] = '\0';
        return false;
    }
    target.renamed = true;
    return true;
}

bool write_at(int fd, const std::uint8_t* bytes, std::size_t count, std::int64_t offset)
{
    while (count > 0) {
        const ssize_t written = pwrite(fd, bytes, count, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

bool set_file_size(int fd, std::int64_t size)
{
    return ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool commit_output(OutputTarget& target, std::int64_t size)
{
    const char* const shown = target.path != nullptr ? target.path : "standard output";
    bool done = false;
    if (target.renamed) {
        done = fchmod(target.fd, output_mode(target.path)) == 0 && fsync(target.fd) == 0 &&
               close(target.fd) == 0;
        target.fd = -1;
        done = done && rename(target.temp_path, target.path) == 0;
        if (done) target.temp_path[0] = '\0';
    } else if (target.path == nullptr) {
        done = copy_out(target.fd, STDOUT_FILENO, size);
    } else {
        const int out = open(target.path, O_WRONLY | O_CLOEXEC);
        done = out >= 0 && copy_out(target.fd, out, size);
        const int error = errno;
        if (out >= 0 && close(out) != 0 && done) done = false;
        if (!done) errno = error;
    }
    if (!done) {
        // A reader that went away (a closed pipe) is no error worth a word.
        if (errno != EPIPE)
            (void)std::fprintf(stderr, "pcgdump: %s: %s\n", shown, std::strerror(errno));
        discard_output(target);
        return false;
    }
    discard_output(target);
    return true;
}

void discard_output(OutputTarget& target)
{
    if (target.fd >= 0) (void)close(target.fd);
    target.fd = -1;
    if (target.temp_path[0] != '\0') (void)unlink(target.temp_path);
    target.temp_path[0] = '\0';
}

void close_scratch(int fd)
{
    if (fd >= 0) (void)close(fd);
}

}  // namespace pcgdump
