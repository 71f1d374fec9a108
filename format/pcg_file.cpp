#include "format/pcg_file.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstring>

#include "format/file_io.h"
#include "output/terminal.h"

namespace pcgdump {

// Messages to standard error are the last word: a failure to write them has nowhere to be told,
// so their results are dropped on purpose.

namespace {

// The caller's buffer that the layer's messages go into instead of standard error, and its
// size; null while none is kept.
char* kept_messages = nullptr;
std::size_t kept_size = 0;

// Says a message on standard error, or adds it to the caller's buffer while one is kept.
__attribute__((format(printf, 1, 2))) void say(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    if (kept_messages == nullptr) {
        (void)std::vfprintf(stderr, format, args);
    } else {
        const std::size_t used = std::strlen(kept_messages);
        if (used + 1 < kept_size)
            (void)std::vsnprintf(kept_messages + used, kept_size - used, format, args);
    }
    va_end(args);
}

// Says that the input is not a PCG file, in the report's words.
void say_not_pcg(const char* path) { say("%s is not a KORG pcg file\n", shown_text(path).text); }

// Copies all that the input yields into a new unnamed temporary file, through buffer, and
// answers a stream over the copy at its start, or null after saying why on standard error.
// The header's bytes are checked as soon as they are in: input that is not a PCG file is
// refused before the rest of it is copied.
std::FILE* copy_to_temporary_file(const char* path, std::FILE* in, std::uint8_t* buffer,
                                  std::size_t size, InputFault& fault)
{
    const char* const dir = temp_directory();
    const int copy = open_unnamed_file(dir);
    fault = InputFault::temporary_file;
    if (copy < 0) {
        say("pcgdump: cannot make a temporary file in %s: %s\n", shown_text(dir).text,
            std::strerror(errno));
        return nullptr;
    }
    std::size_t held = 0;  // bytes at the buffer's start not yet written to the copy
    bool checked = false;  // whether the header's bytes have been in and passed
    for (;;) {
        const std::int64_t got = read_some(in, buffer + held, size - held);
        if (got < 0) {
            fault = InputFault::cannot_read;
            say("%s: %s\n", shown_text(path).text, std::strerror(errno));
            close_descriptor(copy);
            return nullptr;
        }
        held += static_cast<std::size_t>(got);
        if (!checked) {
            // Until the header is in, the reads gather it at the buffer's start.
            if (held < pcg_header_size && got != 0) continue;
            if (held < pcg_header_size ||
                std::memcmp(buffer, pcg_magic, std::strlen(pcg_magic)) != 0) {
                fault = InputFault::not_pcg;
                say_not_pcg(path);
                close_descriptor(copy);
                return nullptr;
            }
            checked = true;
        }
        if (held > 0 && !write_all(copy, buffer, held)) {
            say("pcgdump: cannot write a temporary file in %s: %s\n", shown_text(dir).text,
                std::strerror(errno));
            close_descriptor(copy);
            return nullptr;
        }
        if (got == 0) break;
        held = 0;
    }
    std::FILE* const stream = reopen_from_start(copy);
    if (stream != nullptr) fault = InputFault::none;
    if (stream == nullptr)
        say("pcgdump: cannot read a temporary file in %s: %s\n", shown_text(dir).text,
            std::strerror(errno));
    return stream;
}

// Loads the file's header from its stream and answers whether it is a PCG file; says why not
// on standard error.
bool load_header(PcgFile& file)
{
    if (is_pcg_file(file.stream, &file.header) != 0) return true;
    // A read that failed for a reason other than the end of the file (the path names a
    // directory, say) is no verdict on the contents: report the reason instead.
    if (std::ferror(file.stream)) {
        file.fault = InputFault::cannot_read;
        say("%s: %s\n", shown_text(file.path).text, std::strerror(errno));
    } else {
        file.fault = InputFault::not_pcg;
        say_not_pcg(file.path);
    }
    return false;
}

}  // namespace

void keep_input_messages(char* buffer, std::size_t size)
{
    kept_messages = buffer;
    kept_size = size;
    if (buffer != nullptr && size > 0) buffer[0] = '\0';
}

bool open_pcg_file(PcgFile& file, const char* path, char* buffer, std::size_t buffer_size)
{
    file.path = path;
    file.fault = InputFault::none;
    const bool from_stdin = std::strcmp(path, "-") == 0;
    if (from_stdin) use_binary_input();
    file.stream = from_stdin ? stdin : std::fopen(path, "rb");
    if (file.stream == nullptr) {
        file.fault = InputFault::cannot_open;
        say("%s: %s\n", shown_text(path).text, std::strerror(errno));
        return false;
    }
    // Every form seeks to its sections: an input that cannot go back is read from a copy.
    if (!stream_can_seek(file.stream)) {
        std::uint8_t scratch[pcg_header_size * 2];
        std::uint8_t* const through =
            buffer != nullptr && buffer_size >= sizeof scratch
                ? reinterpret_cast<std::uint8_t*>(buffer)  // NOLINT(*-reinterpret-cast)
                : scratch;
        const std::size_t through_size = through == scratch ? sizeof scratch : buffer_size;
        std::FILE* const copy =
            copy_to_temporary_file(path, file.stream, through, through_size, file.fault);
        close_pcg_file(file);
        file.stream = copy;
        if (file.stream == nullptr) return false;
    }
    // Should the stream refuse the buffer, it keeps its own, and only the reads are smaller.
    if (buffer != nullptr) (void)std::setvbuf(file.stream, buffer, _IOFBF, buffer_size);
    return load_header(file);
}

void close_pcg_file(PcgFile& file)
{
    if (file.stream != nullptr) (void)std::fclose(file.stream);
    file.stream = nullptr;
}

std::int64_t pcg_file_size(std::FILE* stream)
{
    if (stream_descriptor(stream) >= 0) return stream_size(stream);
    const long at = std::ftell(stream);
    if (at < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(stream);
    (void)std::fseek(stream, at, SEEK_SET);
    return size;
}

std::size_t read_pcg_bytes(std::FILE* stream, std::int64_t offset, std::uint8_t* into,
                           std::size_t size)
{
    const int fd = stream_descriptor(stream);
    if (fd >= 0) return read_at(fd, into, size, offset);
    if (offset > LONG_MAX || std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0) return 0;
    return std::fread(into, 1, size, stream);
}

std::FILE* open_file_bytes(const char* path) { return std::fopen(path, "rb"); }

}  // namespace pcgdump
