// JSON strings for the comparison's document, written in the rules of the JSON export's writer
// (json/json_writer.h): a record's text maps every byte to the code point of the same number,
// U+0000 to U+00FF; a path keeps its UTF-8, every byte of an invalid sequence as U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pcgdump {

// Prints bytes from a record as one JSON string, quotation marks included.
void diff_json_bytes(const std::uint8_t* bytes, std::size_t length);

// Prints a NUL-terminated text from a record, or a label, as one JSON string, or null for a null
// pointer.
void diff_json_text(const char* text);

// Prints a path as the user typed it as one JSON string.
void diff_json_path(const char* path);

}  // namespace pcgdump
