#include "revert/file_output.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/file_io.h"
#include "output/out_format.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// The copy to standard output goes through a buffer of this size.
constexpr std::size_t copy_buffer_size = std::size_t{64} * 1024;
std::uint8_t copy_buffer[copy_buffer_size];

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

// Ends commit_output: says why the output could not be finished (unless its reader went away,
// a closed pipe, which is no error worth a word) and lets the temporary file go; answers done.
bool end_output(OutputTarget& target, bool done)
{
    if (!done && errno != EPIPE)
        (void)std::fprintf(stderr, "pcgdump: %s: %s\n",
                           target.path != nullptr ? target.path : "standard output",
                           std::strerror(errno));
    discard_output(target);
    return done;
}

}  // namespace

int open_scratch_file()
{
    const char* const dir = temp_directory();
    const int fd = open_unnamed_file(dir);
    if (fd < 0)
        (void)std::fprintf(stderr, "pcgdump: cannot make a temporary file in %s: %s\n", dir,
                           std::strerror(errno));
    return fd;
}

#if defined(_WIN32)

// ---- Windows: the C runtime's descriptors over the system's handles --------------------------

namespace {

// Answers the system's handle behind a descriptor, or INVALID_HANDLE_VALUE.
HANDLE descriptor_handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Answers the errno nearest to the system's last error, for the messages strerror makes.
int last_error_number()
{
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    default: return EIO;
    }
}

// Answers the identity of an open file: its volume and its index there, as st_dev and st_ino.
bool file_identity(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info)
{
    return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) != 0;
}

}  // namespace

int open_document(const char* path)
{
    int fd = -1;
    const errno_t error =
        _sopen_s(&fd, path, _O_RDONLY | _O_BINARY | _O_NOINHERIT, _SH_DENYNO, _S_IREAD);
    if (error != 0) {
        errno = error;
        return -1;
    }
    return fd;
}

bool is_terminal(int fd) { return _isatty(fd) != 0; }

void widen_input_pipe(int /*fd*/) {}

bool is_same_file(const char* out_path, int fd)
{
    // Without inode numbers, a file is its volume's serial number and its index on the volume.
    const HANDLE out =
        CreateFileA(out_path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION out_info{};
    BY_HANDLE_FILE_INFORMATION in_info{};
    const bool known =
        file_identity(out, out_info) && file_identity(descriptor_handle(fd), in_info);
    if (out != INVALID_HANDLE_VALUE) (void)CloseHandle(out);
    return known && out_info.dwVolumeSerialNumber == in_info.dwVolumeSerialNumber &&
           out_info.nFileIndexHigh == in_info.nFileIndexHigh &&
           out_info.nFileIndexLow == in_info.nFileIndexLow;
}

bool open_output(OutputTarget& target, const char* out_path)
{
    target = OutputTarget{};
    target.path = out_path;
    // A device (NUL, CON) or a pipe is written into at the end; only a disk file, or none, is
    // replaced.
    const DWORD attributes = out_path != nullptr ? GetFileAttributesA(out_path) : 0;
    bool replace = out_path != nullptr && attributes == INVALID_FILE_ATTRIBUTES;
    if (out_path != nullptr && !replace) {
        const HANDLE out = CreateFileA(out_path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
        replace = out != INVALID_HANDLE_VALUE && GetFileType(out) == FILE_TYPE_DISK;
        if (out != INVALID_HANDLE_VALUE) (void)CloseHandle(out);
    }
    if (!replace) {
        target.fd = open_scratch_file();
        return target.fd >= 0;
    }
    // The temporary file lies in OUT's directory, so that the move stays on one volume.
    const char* const slash = std::strrchr(out_path, '/');
    const char* const backslash = std::strrchr(out_path, '\\');
    const char* const last = slash > backslash ? slash : backslash;
    const std::size_t dir_length =
        last == nullptr ? 0 : static_cast<std::size_t>(last - out_path) + 1;
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100; ++tries) {
        char name[64];
        (void)format_into(name, sizeof name, ".pcgdump-%lu-%u.tmp",
                          static_cast<unsigned long>(GetCurrentProcessId()), attempt++);
        const std::size_t name_length = std::strlen(name);
        if (dir_length + name_length + 1 > sizeof target.temp_path) {
            (void)std::fprintf(stderr, "pcgdump: %s: %s\n", out_path, std::strerror(ENAMETOOLONG));
            return false;
        }
        std::memcpy(target.temp_path, out_path, dir_length);
        std::memcpy(target.temp_path + dir_length, name, name_length + 1);
        const errno_t error = _sopen_s(&target.fd, target.temp_path,
                                       _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT,
                                       _SH_DENYNO, _S_IREAD | _S_IWRITE);
        if (error == 0) break;
        target.fd = -1;
        errno = error;
        if (error != EEXIST) break;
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
    // A write with its offset in an OVERLAPPED record, as pwrite writes.
    const HANDLE handle = descriptor_handle(fd);
    while (count > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
        const DWORD want = count < 0x40000000u ? static_cast<DWORD>(count) : 0x40000000u;
        DWORD written = 0;
        if (WriteFile(handle, bytes, want, &written, &at) == 0 || written == 0) {
            errno = last_error_number();
            return false;
        }
        bytes += written;
        count -= written;
        offset += written;
    }
    return true;
}

bool set_file_size(int fd, std::int64_t size) { return _chsize_s(fd, size) == 0; }

bool commit_output(OutputTarget& target, std::int64_t size)
{
    bool done = false;
    if (target.renamed) {
        // The bytes go to the disk, then the temporary file replaces OUT in one move; a file
        // of the same name is replaced, as rename replaces it on POSIX.
        done = _commit(target.fd) == 0 && _close(target.fd) == 0;
        target.fd = -1;
        if (done && MoveFileExA(target.temp_path, target.path,
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
            errno = last_error_number();
            done = false;
        }
        if (done) target.temp_path[0] = '\0';
    } else if (target.path == nullptr) {
        done = copy_out(target.fd, _fileno(stdout), size);
    } else {
        int out = -1;
        const errno_t error_open = _sopen_s(&out, target.path, _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                                            _SH_DENYNO, _S_IREAD | _S_IWRITE);
        if (error_open != 0) {
            errno = error_open;
            out = -1;
        }
        done = out >= 0 && copy_out(target.fd, out, size);
        const int error = errno;
        if (out >= 0 && _close(out) != 0 && done) done = false;
        if (!done) errno = error;
    }
    return end_output(target, done);
}

void discard_output(OutputTarget& target)
{
    if (target.fd >= 0) (void)_close(target.fd);
    target.fd = -1;
    if (target.temp_path[0] != '\0') (void)_unlink(target.temp_path);
    target.temp_path[0] = '\0';
}

void close_scratch(int fd)
{
    if (fd >= 0) (void)_close(fd);
}

#else

// ---- POSIX ------------------------------------------------------------------------------------

namespace {

// Answers the mode a new OUT gets: an existing file's own, else what the umask leaves of 0666.
mode_t output_mode(const char* path)
{
    struct stat status {};
    if (path != nullptr && stat(path, &status) == 0) return status.st_mode & 07777;
    const mode_t mask = umask(0);
    (void)umask(mask);
    return 0666 & ~mask;
}

}  // namespace

int open_document(const char* path) { return open(path, O_RDONLY | O_CLOEXEC); }

void widen_input_pipe(int fd)
{
#if defined(__linux__) && defined(F_SETPIPE_SZ)
    // An unprivileged process may ask for up to /proc/sys/fs/pipe-max-size, 1 MiB by default.
    constexpr int pipe_room = 1024 * 1024;
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    if (fcntl(fd, F_GETPIPE_SZ) < pipe_room) (void)fcntl(fd, F_SETPIPE_SZ, pipe_room);
#else
    (void)fd;
#endif
}

bool is_terminal(int fd)
{
#if defined(__EMSCRIPTEN__)
    // Emscripten's own standard output is a terminal whatever node's is: node knows.
    if (fd == 1) return stdout_is_terminal();
#endif
    return isatty(fd) != 0;
}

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
    return end_output(target, done);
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

#endif

}  // namespace pcgdump
