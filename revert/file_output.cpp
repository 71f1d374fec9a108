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
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/sendfile.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "format/file_io.h"
#include "output/out_format.h"
#include "output/terminal.h"

#if defined(__EMSCRIPTEN__)
// Answers the umask of the node process that runs the tool; a page has none, and its files
// are the page's own: 022. The body is JavaScript.
// clang-format off
// NOLINTNEXTLINE: the body is JavaScript
EM_JS(int, node_umask, (), {
    return typeof process !== "undefined" && process.umask ? process.umask() : 18;
});
// clang-format on
#endif

namespace pcgdump {

namespace {

// The copy to standard output goes through a buffer of this size.
constexpr std::size_t copy_buffer_size = std::size_t{64} * 1024;
std::uint8_t copy_buffer[copy_buffer_size];

// Copies the first size bytes of the scratch file to the descriptor, at its position.
bool copy_out(int from, int to, std::int64_t size)
{
    std::int64_t at = 0;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // In the kernel, into a file or a pipe alike; a descriptor it does not take (one opened to
    // append, say) is written through the buffer below.
    while (at < size) {
        off_t offset = static_cast<off_t>(at);
        const ssize_t sent = sendfile(to, from, &offset, static_cast<std::size_t>(size - at));
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno == EPIPE) return false;
        if (sent <= 0) break;
        at += sent;
    }
#endif
    while (at < size) {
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
        (void)std::fprintf(
            stderr, "pcgdump: %s: %s\n",
            target.path != nullptr ? shown_text(target.path).text : "standard output",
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
        (void)std::fprintf(stderr, "pcgdump: cannot make a temporary file in %s: %s\n",
                           shown_text(dir).text, std::strerror(errno));
    return fd;
}

void report_write_error(const OutputTarget& target)
{
    if (target.renamed)
        (void)std::fprintf(stderr, "pcgdump: %s: %s\n", shown_text(target.path).text,
                           std::strerror(errno));
    else
        (void)std::fprintf(stderr, "pcgdump: cannot write a temporary file in %s: %s\n",
                           shown_text(temp_directory()).text, std::strerror(errno));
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

bool is_terminal_path(const char* path)
{
    // A console answers its mode; the NUL device, which _isatty calls a terminal too, does not.
    const HANDLE handle =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD mode = 0;
    const bool console = GetConsoleMode(handle, &mode) != 0;
    (void)CloseHandle(handle);
    return console;
}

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
    if (out_path != nullptr && std::strlen(out_path) < sizeof target.place)
        std::memcpy(target.place, out_path, std::strlen(out_path) + 1);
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
            (void)std::fprintf(stderr, "pcgdump: %s: %s\n", shown_text(out_path).text,
                               std::strerror(ENAMETOOLONG));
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
        (void)std::fprintf(stderr, "pcgdump: cannot write beside %s: %s\n",
                           shown_text(out_path).text, std::strerror(errno));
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
#if defined(__EMSCRIPTEN__)
    // emscripten's umask is its own, all bits set at the start; node's is the process's.
    const auto mask = static_cast<mode_t>(node_umask());
#else
    const mode_t mask = umask(0);
    (void)umask(mask);
#endif
    return 0666 & ~mask;
}

// The signals that end a run which the user or the system interrupts.
constexpr int ending_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The name of the temporary file while it has one, for the handler of those signals.
char pending_temp[PATH_MAX + 32];
volatile std::sig_atomic_t temp_pending = 0;

// Removes the temporary file, then ends the process by the signal, as it would have ended.
extern "C" void remove_temp_and_end(int signal_number)
{
    if (temp_pending != 0) (void)unlink(pending_temp);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    (void)sigemptyset(&fallback.sa_mask);
    (void)sigaction(signal_number, &fallback, nullptr);
    (void)raise(signal_number);
}

// Takes over the ending signals, except those the run was started to ignore (as nohup does),
// and lets a write beyond the file size limit fail with EFBIG instead of killing the process.
void take_signals()
{
    static bool taken = false;
    if (taken) return;
    taken = true;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    (void)sigemptyset(&ignore.sa_mask);
    (void)sigaction(SIGXFSZ, &ignore, nullptr);
    struct sigaction handler {};
    handler.sa_handler = remove_temp_and_end;
    (void)sigemptyset(&handler.sa_mask);
    for (const int s : ending_signals) (void)sigaddset(&handler.sa_mask, s);
    for (const int s : ending_signals) {
        struct sigaction old {};
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
            (void)sigaction(s, &handler, nullptr);
    }
}

// Holds the ending signals back while a temporary file gets or loses its name, so that the
// handler always knows the name there is.
class SignalsHeld {
public:
    SignalsHeld()
    {
        sigset_t ending;
        (void)sigemptyset(&ending);
        for (const int s : ending_signals) (void)sigaddset(&ending, s);
        (void)sigprocmask(SIG_BLOCK, &ending, &before_);
    }
    ~SignalsHeld() { (void)sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
    SignalsHeld(SignalsHeld&&) = delete;
    SignalsHeld& operator=(SignalsHeld&&) = delete;

private:
    sigset_t before_{};
};

// Keeps the temporary file's name for the handler, or forgets it (an empty name); called with
// the signals held.
void set_pending(const char* name)
{
    temp_pending = 0;
    const std::size_t length = std::strlen(name);
    if (length == 0 || length >= sizeof pending_temp) return;
    std::memcpy(pending_temp, name, length + 1);
    temp_pending = 1;
}

// Writes into `to` the file that the path leads to: the path itself, or, where it is a symbolic
// link, where its links lead, one after another; a link relative to its own folder. Answers false
// with errno set for a name too long or links that lead round in a circle.
bool follow_links(const char* path, char* to, std::size_t size)
{
    const std::size_t length = std::strlen(path);
    if (length >= size) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(to, path, length + 1);
    for (int hops = 0; hops < 40; ++hops) {
        struct stat status {};
        if (lstat(to, &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t got = readlink(to, link, sizeof link - 1);
        if (got < 0) return false;
        const auto link_length = static_cast<std::size_t>(got);
        link[link_length] = '\0';
        const char* const slash = std::strrchr(to, '/');
        const std::size_t dir_length =
            link[0] == '/' || slash == nullptr ? 0 : static_cast<std::size_t>(slash - to) + 1;
        if (dir_length + link_length >= size) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(to + dir_length, link, link_length + 1);
    }
    errno = ELOOP;
    return false;
}

// Moves a descriptor that took the number of a closed standard stream above them, where a
// message could not be written into its file.
int above_standard_streams(int fd)
{
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    const int above = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    (void)close(fd);
    errno = error;
    return above;
}

// Opens a file without a name in the folder (Linux's O_TMPFILE), to be given OUT's name once it
// is whole through /proc/self/fd; answers -1 where the system or the file system has none.
int open_unnamed_beside(const char* folder)
{
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    const int fd = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (access("/proc/self/fd", X_OK) != 0) {
        (void)close(fd);
        return -1;
    }
    return above_standard_streams(fd);
#else
    (void)folder;
    return -1;
#endif
}

// Gives the unnamed file the name of its place: straight, where no file has it, else under a
// new name in the same folder, which is then renamed over the file there. Answers false with
// errno set.
bool link_into_place(OutputTarget& target)
{
    char self[48];
    (void)format_into(self, sizeof self, "/proc/self/fd/%d", target.fd);
    if (linkat(AT_FDCWD, self, AT_FDCWD, target.place, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) return false;
    const char* const slash = std::strrchr(target.place, '/');
    const std::size_t dir_length =
        slash == nullptr ? 0 : static_cast<std::size_t>(slash - target.place) + 1;
    static unsigned attempt = 0;
    for (int tries = 0; tries < 100; ++tries) {
        char name[64];
        const std::size_t name_length = format_into(name, sizeof name, ".pcgdump-%ld-%u",
                                                    static_cast<long>(getpid()), attempt++);
        if (dir_length + name_length >= sizeof target.temp_path) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(target.temp_path, target.place, dir_length);
        std::memcpy(target.temp_path + dir_length, name, name_length + 1);
        const SignalsHeld held;
        if (linkat(AT_FDCWD, self, AT_FDCWD, target.temp_path, AT_SYMLINK_FOLLOW) != 0) {
            target.temp_path[0] = '\0';
            if (errno == EEXIST) continue;
            return false;
        }
        set_pending(target.temp_path);
        const bool moved = rename(target.temp_path, target.place) == 0;
        const int error = errno;
        if (!moved) (void)unlink(target.temp_path);
        target.temp_path[0] = '\0';
        set_pending("");
        errno = error;
        return moved;
    }
    errno = EEXIST;
    return false;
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

bool is_terminal_path(const char* path)
{
    // Only a character device can be one; opening it takes no control of it, and waits for
    // nothing.
    struct stat status {};
    if (stat(path, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
    const int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const bool terminal = isatty(fd) != 0;
    (void)close(fd);
    return terminal;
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
    take_signals();
    struct stat status {};
    // A device or a pipe is written into at the end; only a regular file, or none, is replaced.
    const bool replace =
        out_path != nullptr && (stat(out_path, &status) != 0 || S_ISREG(status.st_mode));
    if (!replace) {
        target.fd = open_scratch_file();
        return target.fd >= 0;
    }
    // A link stays a link: the file it leads to is replaced, from a temporary file in that
    // file's folder, so that the rename stays on one file system.
    if (!follow_links(out_path, target.place, sizeof target.place)) {
        (void)std::fprintf(stderr, "pcgdump: %s: %s\n", shown_text(out_path).text,
                           std::strerror(errno));
        return false;
    }
    const char* const slash = std::strrchr(target.place, '/');
    const std::size_t dir_length =
        slash == nullptr ? 0 : static_cast<std::size_t>(slash - target.place) + 1;
    constexpr char temp_name[] = ".pcgdump-XXXXXX";
    if (dir_length + sizeof temp_name > sizeof target.temp_path) {
        (void)std::fprintf(stderr, "pcgdump: %s: %s\n", shown_text(out_path).text,
                           std::strerror(ENAMETOOLONG));
        return false;
    }
    char folder[sizeof target.place] = ".";
    if (dir_length > 0) {
        std::memcpy(folder, target.place, dir_length);
        folder[dir_length] = '\0';
    }
    target.renamed = true;
    target.fd = open_unnamed_beside(folder);
    if (target.fd >= 0) {
        target.unnamed = true;
        return true;
    }
    std::memcpy(target.temp_path, target.place, dir_length);
    std::memcpy(target.temp_path + dir_length, temp_name, sizeof temp_name);
    {
        const SignalsHeld held;
        target.fd = mkostemp(target.temp_path, O_CLOEXEC);
        if (target.fd >= 0) set_pending(target.temp_path);
        if (target.fd < 0) target.temp_path[0] = '\0';
    }
    if (target.fd >= 0)
        target.fd =
            above_standard_streams(above_standard_streams_by_name(target.temp_path, target.fd));
    if (target.fd < 0) {
        (void)std::fprintf(stderr, "pcgdump: cannot write beside %s: %s\n",
                           shown_text(out_path).text, std::strerror(errno));
        discard_output(target);
        target.renamed = false;
        return false;
    }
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
        done = fchmod(target.fd, output_mode(target.place)) == 0 && fsync(target.fd) == 0;
        if (target.unnamed) {
            done = done && link_into_place(target);
            const int error = errno;
            done = close(target.fd) == 0 && done;
            if (!done) errno = error;
        } else {
            done = close(target.fd) == 0 && done;
            const SignalsHeld held;
            done = done && rename(target.temp_path, target.place) == 0;
            if (done) {
                target.temp_path[0] = '\0';
                set_pending("");
            }
        }
        target.fd = -1;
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
    if (target.temp_path[0] != '\0') {
        const SignalsHeld held;
        (void)unlink(target.temp_path);
        set_pending("");
    }
    target.temp_path[0] = '\0';
}

void close_scratch(int fd)
{
    if (fd >= 0) (void)close(fd);
}

#endif

bool copy_file_bytes(int from, int to, std::int64_t size)
{
    std::int64_t at = 0;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // In the kernel, with no trip of the bytes through the process.
    while (at < size) {
        off_t in = static_cast<off_t>(at);
        off_t out = static_cast<off_t>(at);
        const ssize_t copied =
            copy_file_range(from, &in, to, &out, static_cast<std::size_t>(size - at), 0);
        if (copied < 0 && errno == EINTR) continue;
        if (copied <= 0) break;
        at += copied;
    }
#endif
    // The rest through the buffer: where the system has no such copy, or refuses it here.
    while (at < size) {
        const std::int64_t left = size - at;
        const std::size_t want = left < static_cast<std::int64_t>(copy_buffer_size)
                                     ? static_cast<std::size_t>(left)
                                     : copy_buffer_size;
        errno = EIO;
        const std::size_t got = read_at(from, copy_buffer, want, at);
        if (got == 0 || !write_at(to, copy_buffer, got, at)) return false;
        at += static_cast<std::int64_t>(got);
    }
    return true;
}

}  // namespace pcgdump
