// The JSON writer: the punctuation, keys, numbers and strings of one streamed JSON document,
// laid straight into the output layer's buffer, so that a document of any size takes the same
// small memory and reaches standard output in the order it is written. Every JSON the tool
// writes goes through it: the document of a file and the comparison of two.
//
// Strings come in three kinds. Text from the file (names, labels) maps every byte to the code
// point of the same number, U+0000 to U+00FF, so that nothing is lost and the document stays
// valid UTF-8; a path is the user's own text and is kept as UTF-8, its invalid bytes replaced by
// U+FFFD; bytes shown as data are upper-case hexadecimal, two digits a byte.
#pragma once

#include <cstddef>
#include <cstdint>

#include <cstring>

#include "output/digits.h"
#include "output/out.h"
#include "output/utf8.h"

namespace pcgdump {

// The deepest nesting of objects and arrays a document may have.
inline constexpr int json_max_depth = 8;

// The longest key a document has, suffix included.
inline constexpr std::size_t json_max_key = 32;

// Called while compiling a JsonKey of a character that a key may not hold, or of a length it
// may not have; never defined, so that such a key does not compile.
void json_key_of_1_to_32_lower_case_letters_digits_or_underscores();

// A key as the document writes it, made while compiling: in its quotation marks with the colon
// behind them, ready to be laid down in one move. Keys are lower case, digits and underscores,
// at most json_max_key of them, and so need no escaping.
struct JsonKey {
    char text[json_max_key + 3] = {};  // "key": and NULs behind it, which the next text covers
    std::size_t length = 0;            // of the quoted key and its colon

    constexpr JsonKey() = default;

    // Takes a literal as the key.
    template <std::size_t size>
    // NOLINTNEXTLINE(google-explicit-constructor,hicpp-explicit-conversions): a literal is a key
    // cppcheck-suppress noExplicitConstructor ; a key is written as a plain literal
    consteval JsonKey(const char (&name)[size]) : JsonKey(name, size - 1)
    {
    }

    // Takes count characters of a name as the key, such as a name of the format's model.
    consteval JsonKey(const char* name, std::size_t count)
    {
        if (count == 0 || count > json_max_key)
            json_key_of_1_to_32_lower_case_letters_digits_or_underscores();
        text[0] = '"';
        for (std::size_t at = 0; at < count; ++at) {
            const char c = name[at];
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
                json_key_of_1_to_32_lower_case_letters_digits_or_underscores();
            text[at + 1] = c;
        }
        text[count + 1] = '"';
        text[count + 2] = ':';
        length = count + 3;
    }
};

// The writer's state, which only the writer's calls touch: the depth of the innermost open
// object or array, and at each depth whether it has no member or element yet. The calls that a
// document makes for every field are inline, so that a record's run of them keeps the output
// position in registers rather than make a call each.
extern int json_depth;
extern bool json_first[json_max_depth + 1];

// 1 while the document breaks its lines and indents them, 0 while it is compact, on one line
// (a line of JSON Lines): a line break then takes no room, with no branch on it.
extern std::size_t json_line_breaks;

// The blanks of the deepest indent, laid down in one move whatever the depth.
inline constexpr char json_indent[2 * json_max_depth + 1] = "                ";

// The room a line break and its indent take, and a separator with them.
inline constexpr std::size_t json_new_line_room = 1 + 2 * json_max_depth;
inline constexpr std::size_t json_separator_room = 1 + json_new_line_room;

// Lays down a line break and the indent of a depth at `at`; answers the end, which is `at`
// itself in a compact document, where the next character covers what was laid down.
OUT_INLINE char* json_put_new_line(char* at, int depth)
{
    *at = '\n';
    std::memcpy(at + 1, json_indent, std::size_t{2} * json_max_depth);
    return at + json_line_breaks * (1 + 2 * static_cast<std::size_t>(depth));
}

// Lays down the comma before every member or element but the first of its object or array,
// and the line break when new_line is set; at needs json_separator_room. Answers the end.
OUT_INLINE char* json_put_separator(char* at, bool new_line)
{
    const int depth = json_depth;
    if (!json_first[depth]) *at++ = ',';
    json_first[depth] = false;
    if (new_line) at = json_put_new_line(at, depth);
    return at;
}

// Lays down the character that opens an object or an array at `at`, one level deeper; answers
// the end.
OUT_INLINE char* json_put_open(char* at, char c)
{
    *at = c;
    if (json_depth < json_max_depth) ++json_depth;
    json_first[json_depth] = true;
    return at + 1;
}

// Opens an object or an array with its character, one level deeper.
OUT_INLINE void json_open(char c) { out_advance(json_put_open(out_room(1), c)); }

// Closes the innermost object or array with its character.
OUT_INLINE void json_close(char c, bool new_line)
{
    if (json_depth > 0) --json_depth;
    char* at = out_room(json_new_line_room + 1);
    if (new_line) at = json_put_new_line(at, json_depth);
    *at++ = c;
    out_advance(at);
}

// Starts a document: no open object; compact, on one line, or with its lines broken and
// indented.
void json_begin(bool compact = false);

// Opens an object or an array, as a value (after a key, an item, or at the top).
OUT_INLINE void json_open_object() { json_open('{'); }
OUT_INLINE void json_open_array() { json_open('['); }

// Closes the innermost object or array; on a line of its own, indented, when new_line is set.
OUT_INLINE void json_close_object(bool new_line = false) { json_close('}', new_line); }
OUT_INLINE void json_close_array(bool new_line = false) { json_close(']', new_line); }

// The room json_put_key may take.
inline constexpr std::size_t json_key_room = json_separator_room + sizeof(JsonKey::text);

// Lays down a member's key at `at`, which has json_key_room, as json_key writes it; answers the
// end.
OUT_INLINE char* json_put_key(char* at, const JsonKey& key, bool new_line = false)
{
    at = json_put_separator(at, new_line);
    std::memcpy(at, key.text, sizeof key.text);
    return at + key.length;
}

// Writes a member's key, with the comma before it unless it is the first; on a new, indented
// line when new_line is set. The key's whole text goes in one move; only its length counts.
OUT_INLINE void json_key(const JsonKey& key, bool new_line = false)
{
    out_advance(json_put_key(out_room(json_key_room), key, new_line));
}

// The room json_put_spaced_key may take.
inline constexpr std::size_t json_spaced_key_room = json_key_room + 2;

// Lays down a member's key in the spaced form a document read by people takes, at `at`, which
// has json_spaced_key_room: the comma before it unless it is the first, then a blank, or on a
// new, indented line when new_line is set; a blank behind the colon. Answers the end. The
// comparison's document is written so.
OUT_INLINE char* json_put_spaced_key(char* at, const JsonKey& key, bool new_line = false)
{
    const int depth = json_depth;
    const bool first = json_first[depth];
    json_first[depth] = false;
    if (!first) *at++ = ',';
    if (new_line)
        at = json_put_new_line(at, depth);
    else if (!first)
        *at++ = ' ';
    std::memcpy(at, key.text, sizeof key.text);
    at += key.length;
    *at++ = ' ';
    return at;
}

// Writes a member's key in the spaced form, as json_put_spaced_key lays it down.
OUT_INLINE void json_spaced_key(const JsonKey& key, bool new_line = false)
{
    out_advance(json_put_spaced_key(out_room(json_spaced_key_room), key, new_line));
}

// Starts an array element: the comma before it unless it is the first, and the line break.
OUT_INLINE void json_item(bool new_line = false)
{
    char* const at = out_room(json_separator_room);
    out_advance(json_put_separator(at, new_line));
}

// The room json_put_int may take: a sign and the twenty digits of the largest magnitude.
inline constexpr std::size_t json_int_room = 21;

// The digits of every number below 1000 in three characters, and their count in the fourth, so
// that such a number is one four-character move; made while compiling from the digit pairs.
struct JsonSmallNumbers {
    char text[1000][4];
};

// Fills the table of small numbers while compiling.
consteval JsonSmallNumbers json_make_small_numbers()
{
    JsonSmallNumbers numbers{};
    for (std::size_t n = 0; n < 1000; ++n) {
        char* const text = numbers.text[n];
        const char* const pair = out_digit_pairs + 2 * (n % 100);
        if (n < 10) {
            text[0] = pair[1];
            text[3] = 1;
        } else if (n < 100) {
            text[0] = pair[0];
            text[1] = pair[1];
            text[3] = 2;
        } else {
            text[0] = out_digit_pairs[2 * (n / 100) + 1];
            text[1] = pair[0];
            text[2] = pair[1];
            text[3] = 3;
        }
    }
    return numbers;
}

inline constexpr JsonSmallNumbers json_small_numbers = json_make_small_numbers();

// Lays down a number at `at`, which has json_int_room; answers the end.
OUT_INLINE char* json_put_int(char* at, long long value)
{
    // The magnitude as unsigned, so that the most negative value has one too.
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    // The sign is laid down always and kept only for a negative number: no branch on it.
    *at = '-';
    at += value < 0 ? 1 : 0;
    // Most of the file's numbers are below 1000 either side of 0: one move from the table.
    if (magnitude < 1000) {
        const char* const text = json_small_numbers.text[magnitude];
        std::memcpy(at, text, 4);
        return at + text[3];
    }
    return out_put_digits(at, out_decimal_digits(magnitude), magnitude, false, false);
}

// Values.
OUT_INLINE void json_int(long long value)
{
    out_advance(json_put_int(out_room(json_int_room), value));
}
void json_bool(bool value);
void json_null();

// A string of bytes from the file, each byte one code point U+0000 to U+00FF.
void json_bytes_text(const std::uint8_t* bytes, std::size_t count);

// A NUL-terminated text, each byte one code point, as for the file's bytes.
void json_text(const char* text);

// A NUL-terminated text as json_text writes it, or null for a null pointer: a label where the
// label routine may answer none.
void json_text_or_null(const char* text);

// A NUL-terminated path: its UTF-8 kept, every byte of an invalid sequence as U+FFFD.
void json_path_text(const char* path);

// Bytes as one string of upper-case hexadecimal digits, two a byte.
void json_hex(const std::uint8_t* bytes, std::size_t count);

// The longest escaped form of one byte's code point.
inline constexpr std::size_t json_escape_most = 6;

// Writes the escaped form of one byte's code point at `to` and answers the end; at most
// json_escape_most characters. The escaping rule of json_bytes_text, kept apart so that it can
// be tested for every byte value; the writer lays down its table of every byte's form.
constexpr char* json_escape_byte(char* to, std::uint8_t byte)
{
    if (byte == '"' || byte == '\\') {
        *to++ = '\\';
        *to++ = static_cast<char>(byte);
        return to;
    }
    // U+0020 and up stand as their code points, U+0080 to U+00FF in two bytes of UTF-8.
    if (byte >= 0x20) return latin1_put(to, byte);
    // The five controls JSON has short forms for take them; the others \u00XX.
    *to++ = '\\';
    switch (byte) {
    case '\b': *to++ = 'b'; break;
    case '\f': *to++ = 'f'; break;
    case '\n': *to++ = 'n'; break;
    case '\r': *to++ = 'r'; break;
    case '\t': *to++ = 't'; break;
    default:
        *to++ = 'u';
        *to++ = '0';
        *to++ = '0';
        const char* const pair = out_hex_pairs.upper + 2 * std::size_t{byte};
        *to++ = pair[0];
        *to++ = pair[1];
    }
    return to;
}

// Every byte's escaped form, laid down in one eight-byte move, and its length.
struct JsonEscape {
    char text[7];
    std::uint8_t length;
};

// Fills the table of escaped forms while compiling, by the rule of json_escape_byte.
consteval auto json_make_escapes()
{
    struct Table {
        JsonEscape entry[256];
    } table{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        char form[json_escape_most] = {};
        const char* const end = json_escape_byte(form, static_cast<std::uint8_t>(byte));
        JsonEscape& entry = table.entry[byte];
        entry.length = static_cast<std::uint8_t>(end - form);
        for (std::size_t at = 0; at < entry.length; ++at) entry.text[at] = form[at];
    }
    return table;
}

inline constexpr auto json_escapes = json_make_escapes();
static_assert(sizeof(JsonEscape) == 8, "one move a byte");

// Lays down count bytes of the file, each as its code point, at `at`, which has room for
// json_escape_most of each and two more characters: one eight-byte move a byte.
OUT_INLINE char* json_put_escaped(char* at, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const JsonEscape& escape = json_escapes.entry[bytes[i]];
        std::memcpy(at, &escape, sizeof escape);
        at += escape.length;
    }
    return at;
}

// The longest text that json_put_short_text lays down, and the room it takes at most.
inline constexpr std::size_t json_short_most = 64;
inline constexpr std::size_t json_short_room = json_escape_most * json_short_most + 4;

// Lays down a text of at most json_short_most bytes as json_bytes_text writes it, each byte its
// code point in its quotation marks, at `at`, which has json_short_room; answers the end.
OUT_INLINE char* json_put_short_text(char* at, const std::uint8_t* bytes, std::size_t count)
{
    *at++ = '"';
    at = json_put_escaped(at, bytes, count);
    *at++ = '"';
    return at;
}

// Lays down count bytes as upper-case hexadecimal, two digits a byte, at `at`, which has room for
// them; answers the end.
OUT_INLINE char* json_put_hex(char* at, const std::uint8_t* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(at, out_hex_pairs.upper + 2 * std::size_t{bytes[i]}, 2);
        at += 2;
    }
    return at;
}

}  // namespace pcgdump
