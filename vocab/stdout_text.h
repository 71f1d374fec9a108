// Text that a library routine prints: gathered on the routine's own stack and handed to stdio's
// stdout with fwrite when the buffer fills and before the routine returns. The caller's own
// stdio output and the routine's thus come out in the order of the calls, fflush(stdout)
// flushes both, and a failed write shows in ferror(stdout) as for any other stdio write.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "output/digits.h"

namespace pcgdump {

struct StdoutText {
    char bytes[256] = {};
    std::size_t used = 0;
};

// Hands what is gathered to stdout and empties the buffer; stdio keeps the error, if any.
inline void stdout_hand_over(StdoutText& text)
{
    if (text.used > 0) (void)std::fwrite(text.bytes, 1, text.used, stdout);
    text.used = 0;
}

// Appends n characters, handing the buffer over first when they would not fit.
inline void stdout_put(StdoutText& text, const char* from, std::size_t n)
{
    if (n > sizeof text.bytes - text.used) stdout_hand_over(text);
    std::memcpy(text.bytes + text.used, from, n);
    text.used += n;
}

// Appends a blank-free pair of upper-case hexadecimal digits for a byte, after prefix and
// before suffix (each a single character or '\0' for none).
inline void stdout_put_hex(StdoutText& text, char prefix, unsigned byte, char suffix)
{
    char piece[4];
    std::size_t n = 0;
    if (prefix != '\0') piece[n++] = prefix;
    const std::size_t pair = std::size_t{2} * (byte & 0xFFu);
    piece[n++] = out_hex_pairs.upper[pair];
    piece[n++] = out_hex_pairs.upper[pair + 1];
    if (suffix != '\0') piece[n++] = suffix;
    stdout_put(text, piece, n);
}

}  // namespace pcgdump
