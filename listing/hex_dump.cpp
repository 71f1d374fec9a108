#include "listing/hex_dump.h"

#include <cstdint>

#include "format/pcg_file.h"
#include "output/digits.h"
#include "output/out.h"

namespace pcgdump {

namespace {

// The bytes a line shows, and the bytes read at a time.
constexpr std::size_t line_bytes = 16;
constexpr std::size_t chunk_bytes = std::size_t{64} * 1024;

std::uint8_t chunk[chunk_bytes];

// The room a line takes: the offset, the bytes in two groups, the printable ones, the line end.
constexpr std::size_t line_room = 8 + 2 + 3 * line_bytes + 1 + 2 + line_bytes + 2;

// Prints one line of up to sixteen bytes at this offset of the file.
void print_line(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count)
{
    char* at = out_room(line_room);
    for (int shift = 28; shift >= 0; shift -= 4)
        *at++ = out_hex_pairs.upper[2 * ((offset >> shift) & 0x0F) + 1];
    *at++ = ' ';
    for (std::size_t i = 0; i < line_bytes; ++i) {
        *at++ = ' ';
        if (i == line_bytes / 2) *at++ = ' ';
        if (i < count) {
            const char* const pair = out_hex_pairs.upper + 2 * std::size_t{bytes[i]};
            *at++ = pair[0];
            *at++ = pair[1];
        } else {
            *at++ = ' ';
            *at++ = ' ';
        }
    }
    *at++ = ' ';
    *at++ = ' ';
    *at++ = '|';
    for (std::size_t i = 0; i < count; ++i)
        *at++ = bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
    *at++ = '|';
    *at++ = '\n';
    out_advance(at);
}

}  // namespace

void write_hex_dump(std::FILE* stream)
{
    const std::int64_t size = pcg_file_size(stream);
    if (size >= 0)
        out_printf("\nnot a KORG pcg file, %lld byte%s\n\n", static_cast<long long>(size),
                   size == 1 ? "" : "s");
    else
        out_printf("\nnot a KORG pcg file\n\n");
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t got =
            read_pcg_bytes(stream, static_cast<std::int64_t>(offset), chunk, chunk_bytes);
        for (std::size_t at = 0; at < got; at += line_bytes)
            print_line(offset + at, chunk + at, got - at < line_bytes ? got - at : line_bytes);
        offset += got;
        // A short read is the end of the file, or a failed read, after which nothing more comes.
        if (got < chunk_bytes || out_error != 0) return;
    }
}

}  // namespace pcgdump
