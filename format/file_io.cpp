#include "format/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "output/out_format.h"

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

namespace pcgdump {

#if defined(_WIN32)

// ---- Windows: the C runtime's descriptors over the system's handles --------------------------

namespace {

// Answers the system's handle behind a descriptor, or INVALID_HANDLE_VALUE.
HANDLE descriptor_handle(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

bool stream_can_seek(std::FILE* stream)
{
    // A pipe or a console answers a seek with success and a meaningless position: they cannot go
    // back. A file on a disk can, and a device such as NUL is read in place, as POSIX reads its
    // /dev/null and /dev/zero, instead of being copied without end.
    const HANDLE handle = descriptor_handle(_fileno(stream));
    const DWORD type = GetFileType(handle);
    DWORD console_mode = 0;
    return type == FILE_TYPE_DISK ||
           (type == FILE_TYPE_CHAR && GetConsoleMode(handle, &console_mode) == 0);
}

const char* temp_directory()
{
    const char* const dir = std::getenv("TMPDIR");
    if (dir != nullptr && dir[0] != '\0') return dir;
    // The system's directory, from TMP or TEMP, without the backslash that ends it.
    static char system_dir[MAX_PATH + 1];
    const DWORD length = GetTempPathA(sizeof system_dir, system_dir);
    if (length == 0 || length >= sizeof system_dir) return ".";
    if (length > 1 && system_dir[length - 1] == '\\') system_dir[length - 1] = '\0';
    return system_dir;
}

int open_unnamed_file(const char* dir)
{
    // Windows has no file without a name; one that the system deletes when its last handle
    // closes comes as near, since the system closes every handle of a process however it ends.
    // The name is new to the directory, or the open fails and the next name is tried.
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100; ++tries) {
        char path[MAX_PATH];
        if (format_into(path, sizeof path, "%s\\pcgdump-%lu-%u.tmp", dir,
                        static_cast<unsigned long>(GetCurrentProcessId()),
                        attempt++) >= sizeof path) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = -1;
        const errno_t error = _sopen_s(
            &fd, path, _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_NOINHERIT,
            _SH_DENYNO, _S_IREAD | _S_IWRITE);
        if (error == 0) return fd;
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

std::int64_t read_some(std::FILE* stream, std::uint8_t* into, std::size_t size)
{
    const unsigned count = size < INT_MAX ? static_cast<unsigned>(size) : INT_MAX;
    const int got = _read(_fileno(stream), into, count);
    // The far end of a pipe closed: the end of the input, as on POSIX.
    if (got < 0 && errno == EPIPE) return 0;
    return got;
}

bool write_all(int fd, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const unsigned count = size < INT_MAX ? static_cast<unsigned>(size) : INT_MAX;
        const int written = _write(fd, bytes, count);
        if (written <= 0) {
            if (written == 0) errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::FILE* reopen_from_start(int fd)
{
    std::FILE* const stream = _lseeki64(fd, 0, SEEK_SET) == 0 ? _fdopen(fd, "rb") : nullptr;
    if (stream == nullptr) {
        const int error = errno;
        (void)_close(fd);
        errno = error;
    }
    return stream;
}

void close_descriptor(int fd) { (void)_close(fd); }

std::int64_t stream_size(std::FILE* stream)
{
    const HANDLE handle = descriptor_handle(_fileno(stream));
    LARGE_INTEGER size{};
    if (GetFileType(handle) != FILE_TYPE_DISK || GetFileSizeEx(handle, &size) == 0) return -1;
    return static_cast<std::int64_t>(size.QuadPart);
}

int stream_descriptor(std::FILE* stream) { return _fileno(stream); }

std::size_t read_at(int fd, std::uint8_t* into, std::size_t size, std::int64_t offset)
{
    // A read with its offset in an OVERLAPPED record, as pread reads; on a handle opened for
    // plain reads it also moves the file's position, which no listing relies on.
    const HANDLE handle = descriptor_handle(fd);
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
        const std::size_t left = size - done;
        const DWORD want = left < 0x40000000u ? static_cast<DWORD>(left) : 0x40000000u;
        DWORD got = 0;
        if (ReadFile(handle, into + done, want, &got, &at) == 0 || got == 0) break;
        done += got;
        offset += got;
    }
    return done;
}

void use_binary_input() { (void)_setmode(_fileno(stdin), _O_BINARY); }

void use_output_mode(bool text)
{
    (void)std::fflush(stdout);
    (void)_setmode(_fileno(stdout), text ? _O_TEXT : _O_BINARY);
}

// Windows gives no file an identity that stat shows.
bool one_stream_input(const char* /*first*/, const char* /*second*/) { return false; }

#else

// ---- POSIX ------------------------------------------------------------------------------------

bool stream_can_seek(std::FILE* stream)
{
#if defined(__EMSCRIPTEN__)
    // Under node every descriptor answers a seek, a pipe's too: only what is no pipe or socket
    // can go back.
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0 || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))
        return false;
#endif
    return lseek(fileno(stream), 0, SEEK_CUR) >= 0;
}

const char* temp_directory()
{
    const char* const dir = std::getenv("TMPDIR");
    return dir != nullptr && dir[0] != '\0' ? dir : P_tmpdir;
}

int above_standard_streams_by_name([[maybe_unused]] const char* path, int fd)
{
#if defined(__EMSCRIPTEN__)
    int low[STDERR_FILENO + 1] = {};
    int count = 0;
    while (fd >= 0 && fd <= STDERR_FILENO && count <= STDERR_FILENO) {
        low[count++] = fd;
        fd = open(path, O_RDWR | O_CLOEXEC);
    }
    const int error = errno;
    for (int i = 0; i < count; ++i) (void)close(low[i]);
    errno = error;
#endif
    return fd;
}

int open_unnamed_file(const char* dir)
{
#if defined(__EMSCRIPTEN__)
    // Node's file system, which WebAssembly reads through, has no unnamed files.
    int fd = -1;
    errno = EOPNOTSUPP;
#else
    int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // A file system without unnamed files: a named one, whose name goes at once.
        char path[PATH_MAX];
        if (format_into(path, sizeof path, "%s/pcgdump-XXXXXX", dir) >= sizeof path) {
            errno = ENAMETOOLONG;
            return -1;
        }
        fd = mkostemp(path, O_CLOEXEC);
        if (fd >= 0) {
            fd = above_standard_streams_by_name(path, fd);
            const int error = errno;
            (void)unlink(path);
            errno = error;
        }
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
    if (fstat(fileno(stream), &status) != 0 || !S_ISREG(status.st_mode)) {
#if defined(__EMSCRIPTEN__)
        // Under node the copy of a pipe, whose name went at once, tells no status: its end does.
        const int fd = fileno(stream);
        const off_t here = lseek(fd, 0, SEEK_CUR);
        const off_t end = here >= 0 ? lseek(fd, 0, SEEK_END) : -1;
        if (end >= 0 && lseek(fd, here, SEEK_SET) == here) return static_cast<std::int64_t>(end);
#endif
        return -1;
    }
    return static_cast<std::int64_t>(status.st_size);
}

int stream_descriptor(std::FILE* stream) { return fileno(stream); }

std::size_t read_at(int fd, std::uint8_t* into, std::size_t size, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, into + done, size - done, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
        offset += got;
    }
    return done;
}

void use_binary_input() {}

void use_output_mode(bool /*text*/) {}

namespace {

// Answers the status of the path, or of standard input for "-"; false when there is none.
bool input_status(const char* path, struct stat& status)
{
    if (path[0] == '-' && path[1] == '\0') return fstat(STDIN_FILENO, &status) == 0;
    return stat(path, &status) == 0;
}

}  // namespace

bool one_stream_input(const char* first, const char* second)
{
    struct stat a = {};
    struct stat b = {};
    if (!input_status(first, a) || !input_status(second, b)) return false;
    const bool once = S_ISFIFO(a.st_mode) || S_ISSOCK(a.st_mode);
    return once && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

#endif

}  // namespace pcgdump
