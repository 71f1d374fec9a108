// JSON strings for the comparison's document. A record's text is 8-bit: each byte becomes the
// code point of the same number, U+0000 to U+00FF, written in UTF-8, and escaped where JSON
// requires it (the quotation mark, the backslash and the control characters).
#pragma once

#include <cstddef>
#include <cstdint>

namespace pcgdump {

// Prints bytes as one JSON string, quotation marks included.
void json_bytes(const std::uint8_t* bytes, std::size_t length);

// Prints a NUL-terminated text as one JSON string, or null for a null pointer.
void json_text(const char* text);

}  // namespace pcgdump
