#include "out.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif
#if defined(__linux__)
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pcgdump {

char out_buffer[out_buffer_size];
char* out_next = out_buffer;
// The end of the buffer once the flush at exit is registered, until a write fails.
char* out_limit = out_buffer;
// Once a write has failed the rest of the report is dropped: the run ends with one message,
// not one per line.
int out_error = 0;
bool out_exit_flush_registered = false;

namespace {

// Keeps the errno of the first failed write; later failures add nothing.
void note_failure()
{
    if (out_error == 0) out_error = errno != 0 ? errno : EIO;
    out_limit = out_buffer;
}

// Writes up to count bytes to stdout's descriptor and answers how many it took, or -1 with
// errno set. Windows's descriptors take an int's worth at a time, and in text mode write each LF
// as CR LF, which they do not count.
long long write_stdout(const char* from, std::size_t count)
{
#if defined(_WIN32)
    const unsigned part = count < 0x40000000u ? static_cast<unsigned>(count) : 0x40000000u;
    const int written = _write(_fileno(stdout), from, part);
    // A pipe whose reader went away is EPIPE, as on POSIX, not the C runtime's EINVAL: the run
    // then ends without a word. Windows says it in one of three ways.
    const DWORD error = written < 0 ? GetLastError() : ERROR_SUCCESS;
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED)
        errno = EPIPE;
    return written;
#else
    return write(fileno(stdout), from, count);
#endif
}

// Hands the buffered text to stdout's descriptor and empties the buffer, whatever the outcome.
// The text goes past stdout's own buffer, whose copy would only split each write in two; what
// other code left in that buffer goes first.
void write_buffer()
{
    const char* from = out_buffer;
    auto left = static_cast<std::size_t>(out_next - out_buffer);
    out_next = out_buffer;
    if (out_error != 0 || left == 0) return;
    errno = 0;
    if (std::fflush(stdout) != 0) {
        note_failure();
        return;
    }
    while (left > 0) {
        errno = 0;
        const long long written = write_stdout(from, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            note_failure();
            return;
        }
        from += written;
        left -= static_cast<std::size_t>(written);
    }
}

// What stays in the buffer at normal exit still reaches stdout.
void flush_at_exit() { out_flush(); }

// Widens stdout's pipe, where stdout is one; a refusal leaves it as it was, which costs only
// speed.
void widen_pipe()
{
#if defined(__linux__) && defined(F_SETPIPE_SZ)
    // Room for a few buffers, so that the tool and its reader take turns a few times a megabyte
    // instead of every 64 KiB, the system's default. An unprivileged process may ask for up to
    // /proc/sys/fs/pipe-max-size (1 MiB by default).
    constexpr int pipe_room = 1024 * 1024;
    const int descriptor = fileno(stdout);
    struct stat status {};
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISFIFO(status.st_mode)) return;
    if (fcntl(descriptor, F_GETPIPE_SZ) < pipe_room)
        (void)fcntl(descriptor, F_SETPIPE_SZ, pipe_room);
#endif
}

// Registers the flush at normal exit, so that a program which never calls out_flush() still
// loses nothing; the first write of the run does it, and opens the buffer to the quick way.
void register_exit_flush()
{
    out_exit_flush_registered = true;
    widen_pipe();
    (void)std::atexit(flush_at_exit);
    out_limit = out_buffer + out_buffer_size;
}

}  // namespace

void out_spill(OutText& text)
{
    out_next = text.next;
    write_buffer();
    text.next = out_buffer;
}

bool out_make_room(std::size_t need)
{
    if (out_error != 0 || need > out_buffer_size) return false;
    if (!out_exit_flush_registered) register_exit_flush();
    if (static_cast<std::size_t>(out_limit - out_next) < need) write_buffer();
    return out_error == 0;
}

void out_printf_any(const char* format, const OutArg* args, const OutArgType* types)
{
    if (out_error != 0) return;
    if (!out_exit_flush_registered) register_exit_flush();
    out_next = out_text_format_any(OutText{out_next, out_buffer + out_buffer_size, 0, out_spill},
                                   format, args, types)
                   .next;
}

void out_putc(int c)
{
    if (out_error != 0) return;
    if (!out_exit_flush_registered) register_exit_flush();
    if (out_next == out_buffer + out_buffer_size) write_buffer();
    *out_next++ = static_cast<char>(static_cast<unsigned char>(c));
}

void out_write_any(const char* bytes, std::size_t count)
{
    while (count > 0) {
        if (out_error != 0) return;
        if (!out_exit_flush_registered) register_exit_flush();
        if (out_next == out_buffer + out_buffer_size) write_buffer();
        const auto room = static_cast<std::size_t>(out_buffer + out_buffer_size - out_next);
        const std::size_t part = count < room ? count : room;
        std::memcpy(out_next, bytes, part);
        out_next += part;
        bytes += part;
        count -= part;
    }
}

char* out_room_any(std::size_t need)
{
    // A caller that asks for more than the whole buffer would write past it: stop instead.
    if (need > out_room_most) std::abort();
    if (!out_make_room(need)) out_next = out_buffer;
    return out_next;
}

void out_hex_bytes_any(const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t position = 0; position < count; ++position)
        out_printf("%02X ", static_cast<unsigned>(bytes[position]));
}

int out_flush()
{
    write_buffer();
    // A stream that failed earlier without a word of it here fails as an input-output error.
    errno = 0;
    if (out_error == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) note_failure();
    return out_error;
}

}  // namespace pcgdump
