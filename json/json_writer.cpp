#include "json/json_writer.h"

#include <cstring>

#include "output/out.h"

namespace pcgdump {

namespace {

// Large enough for a whole program record's line, so that most records take one hand-over.
char json_buffer[std::size_t{16} * 1024];
char* json_next = json_buffer;
// Room kept free behind json_next: the NUL that out_printf's "%s" needs.
char* const json_end = json_buffer + sizeof json_buffer - 1;

int json_depth = 0;
bool json_first[json_max_depth + 1] = {};

constexpr char hex_digits[] = "0123456789ABCDEF";

// The numbers 00 to 99, two characters each.
constexpr char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Makes sure that the buffer has room for n more characters, handing it over when it has not.
void reserve(std::size_t n)
{
    if (static_cast<std::size_t>(json_end - json_next) < n) json_flush();
}

void put(char c) { *json_next++ = c; }

void put_text(const char* text, std::size_t n)
{
    std::memcpy(json_next, text, n);
    json_next += n;
}

// Ends the line and indents the next by two blanks a level.
void new_line_at(int depth)
{
    reserve(2 * static_cast<std::size_t>(depth) + 1);
    put('\n');
    for (int i = 0; i < depth; ++i) {
        put(' ');
        put(' ');
    }
}

// The comma before every member or element but the first of its object or array.
void separate(bool new_line)
{
    reserve(1);
    if (!json_first[json_depth]) put(',');
    json_first[json_depth] = false;
    if (new_line) new_line_at(json_depth);
}

void open(char c)
{
    reserve(1);
    put(c);
    if (json_depth < json_max_depth) ++json_depth;
    json_first[json_depth] = true;
}

void close(char c, bool new_line)
{
    if (json_depth > 0) --json_depth;
    if (new_line) new_line_at(json_depth);
    reserve(1);
    put(c);
}

// Writes one byte's code point, the printable ones the quick way.
void put_escaped(std::uint8_t byte)
{
    reserve(6);
    if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\')
        put(static_cast<char>(byte));
    else
        json_next = json_escape_byte(json_next, byte);
}

}  // namespace

std::size_t utf8_sequence(const unsigned char* p)
{
    const unsigned char b = p[0];
    if (b < 0x80) return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;  // the range of the second byte, which rules out the bad forms
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (p[1] < low || p[1] > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return length;
}

void json_begin()
{
    json_next = json_buffer;
    json_depth = 0;
    json_first[0] = true;
}

void json_open_object() { open('{'); }

void json_open_array() { open('['); }

void json_close_object(bool new_line) { close('}', new_line); }

void json_close_array(bool new_line) { close(']', new_line); }

void json_key(const char* key, bool new_line) { json_key_suffixed(key, "", new_line); }

void json_key_suffixed(const char* key, const char* suffix, bool new_line)
{
    separate(new_line);
    // Keys are short: one check of room for the longest, then the characters as they come.
    reserve(2 * json_max_key + 3);
    put('"');
    while (*key != '\0') put(*key++);
    while (*suffix != '\0') put(*suffix++);
    put('"');
    put(':');
}

void json_item(bool new_line) { separate(new_line); }

void json_int(long value)
{
    reserve(24);
    // Most of the file's numbers are below 100: two digits from a table.
    if (value >= 0 && value < 100) {
        if (value >= 10) put(two_digits[2 * value]);
        put(two_digits[2 * value + 1]);
        return;
    }
    char digits[24];
    char* at = digits + sizeof digits;
    // The magnitude as unsigned, so that the most negative value has one too.
    unsigned long magnitude =
        value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--at = '-';
    put_text(at, static_cast<std::size_t>(digits + sizeof digits - at));
}

void json_bool(bool value)
{
    reserve(5);
    if (value)
        put_text("true", 4);
    else
        put_text("false", 5);
}

void json_null()
{
    reserve(4);
    put_text("null", 4);
}

char* json_escape_byte(char* to, std::uint8_t byte)
{
    if (byte == '"' || byte == '\\') {
        *to++ = '\\';
        *to++ = static_cast<char>(byte);
    } else if (byte < 0x20) {
        // The five controls JSON has short forms for take them; the others \u00XX.
        const char* const shorts = "\b\f\n\r\t";
        const char* const letters = "bfnrt";
        const char* const at = std::strchr(shorts, byte);
        *to++ = '\\';
        if (byte != 0 && at != nullptr) {
            *to++ = letters[at - shorts];
        } else {
            *to++ = 'u';
            *to++ = '0';
            *to++ = '0';
            *to++ = hex_digits[byte >> 4];
            *to++ = hex_digits[byte & 15];
        }
    } else if (byte < 0x80) {
        *to++ = static_cast<char>(byte);
    } else {
        // U+0080 to U+00FF in two bytes of UTF-8.
        *to++ = static_cast<char>(0xC0 | (byte >> 6));
        *to++ = static_cast<char>(0x80 | (byte & 0x3F));
    }
    return to;
}

void json_bytes_text(const std::uint8_t* bytes, std::size_t count)
{
    reserve(2);
    put('"');
    for (std::size_t i = 0; i < count; ++i) put_escaped(bytes[i]);
    reserve(1);
    put('"');
}

void json_text(const char* text)
{
    reserve(2);
    put('"');
    // NOLINTNEXTLINE(*-reinterpret-cast): the text's characters are read as the bytes they are
    for (const auto* p = reinterpret_cast<const std::uint8_t*>(text); *p != 0; ++p) put_escaped(*p);
    reserve(1);
    put('"');
}

void json_path_text(const char* path)
{
    // NOLINTNEXTLINE(*-reinterpret-cast): the path's characters are read as the bytes they are
    const auto* p = reinterpret_cast<const unsigned char*>(path);
    reserve(1);
    put('"');
    while (*p != 0) {
        reserve(6);
        const std::size_t length = utf8_sequence(p);
        if (length == 0) {
            put_text("\xEF\xBF\xBD", 3);  // U+FFFD
            ++p;
        } else if (length == 1) {
            json_next = json_escape_byte(json_next, *p++);
        } else {
            // NOLINTNEXTLINE(*-reinterpret-cast): back to characters for the copy
            put_text(reinterpret_cast<const char*>(p), length);
            p += length;
        }
    }
    reserve(1);
    put('"');
}

void json_hex(const std::uint8_t* bytes, std::size_t count)
{
    reserve(2 * count + 2);
    put('"');
    for (std::size_t i = 0; i < count; ++i) {
        put(hex_digits[bytes[i] >> 4]);
        put(hex_digits[bytes[i] & 15]);
    }
    put('"');
}

void json_flush()
{
    if (json_next == json_buffer) return;
    *json_next = '\0';
    out_printf("%s", static_cast<const char*>(json_buffer));
    json_next = json_buffer;
}

}  // namespace pcgdump
