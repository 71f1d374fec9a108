// The JSON writer: the punctuation, keys, numbers and strings of one streamed JSON document.
// Text is gathered in a staging buffer of this writer's own and handed to the output layer a
// record at a time (json_flush) or whenever the buffer runs short, so that a document of any
// size takes the same small memory and every byte still goes out through out_printf.
//
// Strings come in three kinds. Text from the file (names, labels) maps every byte to the code
// point of the same number, U+0000 to U+00FF, so that nothing is lost and the document stays
// valid UTF-8; a path is the user's own text and is kept as UTF-8, its invalid bytes replaced by
// U+FFFD; bytes shown as data are upper-case hexadecimal, two digits a byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pcgdump {

// The deepest nesting of objects and arrays a document may have.
inline constexpr int json_max_depth = 8;

// The longest key a document has, and the longest suffix a key is given.
inline constexpr std::size_t json_max_key = 32;

// Starts a document: an empty staging buffer and no open object.
void json_begin();

// Opens an object or an array, as a value (after a key, an item, or at the top).
void json_open_object();
void json_open_array();

// Closes the innermost object or array; on a line of its own, indented, when new_line is set.
void json_close_object(bool new_line = false);
void json_close_array(bool new_line = false);

// Writes a member's key, with the comma before it unless it is the first; on a new, indented
// line when new_line is set. Keys are the model's names: lower case, digits and underscores, at
// most json_max_key characters.
void json_key(const char* key, bool new_line = false);

// Writes a key made of a name and a suffix, such as "name_raw", as json_key does.
void json_key_suffixed(const char* key, const char* suffix, bool new_line = false);

// Starts an array element: the comma before it unless it is the first, and the line break.
void json_item(bool new_line = false);

// Values.
void json_int(long value);
void json_bool(bool value);
void json_null();

// A string of bytes from the file, each byte one code point U+0000 to U+00FF.
void json_bytes_text(const std::uint8_t* bytes, std::size_t count);

// A NUL-terminated text, each byte one code point, as for the file's bytes.
void json_text(const char* text);

// A NUL-terminated path: its UTF-8 kept, every byte of an invalid sequence as U+FFFD.
void json_path_text(const char* path);

// Bytes as one string of upper-case hexadecimal digits, two a byte; at most a record's bytes
// (the staging buffer holds the whole string).
void json_hex(const std::uint8_t* bytes, std::size_t count);

// Answers the length of the UTF-8 sequence that starts at p, in a text that a NUL ends, or 0
// when the bytes there are not one: a stray continuation byte, a cut sequence, an overlong
// form, a surrogate, or a code point beyond U+10FFFF. Paths are shown by this rule.
std::size_t utf8_sequence(const unsigned char* p);

// Hands the staging buffer to the output layer.
void json_flush();

// Writes the escaped form of one byte's code point at `to` and answers the end; at most six
// characters. The escaping rule of json_bytes_text, kept apart so that it can be tested for
// every byte value.
char* json_escape_byte(char* to, std::uint8_t byte);

}  // namespace pcgdump
