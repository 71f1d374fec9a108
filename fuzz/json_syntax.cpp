#include "fuzz/json_syntax.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "output/utf8.h"

namespace pcgdump {

namespace {

// Nesting deeper than this is refused rather than followed down the stack.
constexpr int max_depth = 64;

// A cursor over the text.
struct Cursor {
    const char* at;
    const char* end;
};

// Answers the byte some way ahead of the cursor; past the end it is a NUL, which no rule
// accepts.
unsigned char byte(const Cursor& c, std::size_t ahead)
{
    return c.at + ahead < c.end ? static_cast<unsigned char>(c.at[ahead]) : 0;
}

// Answers the character at the cursor, or a NUL past the end.
char peek(const Cursor& c) { return static_cast<char>(byte(c, 0)); }

// The three parsers of values call one another, as deep as the nesting, which max_depth bounds.
bool parse_value(Cursor& c, int depth);

void skip_space(Cursor& c)
{
    while (c.at < c.end && (*c.at == ' ' || *c.at == '\t' || *c.at == '\n' || *c.at == '\r'))
        ++c.at;
}

bool literal(Cursor& c, const char* word)
{
    const std::size_t n = std::strlen(word);
    if (static_cast<std::size_t>(c.end - c.at) < n || std::memcmp(c.at, word, n) != 0) return false;
    c.at += n;
    return true;
}

bool is_digit(char ch) { return ch >= '0' && ch <= '9'; }

bool is_hex(char ch)
{
    return is_digit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

bool parse_number(Cursor& c)
{
    if (peek(c) == '-') ++c.at;
    if (peek(c) == '0') {
        ++c.at;
    } else if (is_digit(peek(c))) {
        while (is_digit(peek(c))) ++c.at;
    } else {
        return false;
    }
    if (peek(c) == '.') {
        ++c.at;
        if (!is_digit(peek(c))) return false;
        while (is_digit(peek(c))) ++c.at;
    }
    if (peek(c) == 'e' || peek(c) == 'E') {
        ++c.at;
        if (peek(c) == '+' || peek(c) == '-') ++c.at;
        if (!is_digit(peek(c))) return false;
        while (is_digit(peek(c))) ++c.at;
    }
    return true;
}

// Answers the length of the UTF-8 sequence at the cursor, or 0 for none.
std::size_t utf8_length(const Cursor& c)
{
    const auto* const at =
        reinterpret_cast<const unsigned char*>(c.at);  // NOLINT(*-reinterpret-cast)
    return utf8_sequence(at, at + (c.end - c.at));
}

// Reads the escape behind a backslash: one of the short forms, or \u and four hexadecimal
// digits.
bool parse_escape(Cursor& c)
{
    const char e = peek(c);
    if (e == 'u') {
        for (std::size_t i = 1; i <= 4; ++i)
            if (!is_hex(static_cast<char>(byte(c, i)))) return false;
        c.at += 5;
        return true;
    }
    if (e == '\0' || std::strchr("\"\\/bfnrt", e) == nullptr) return false;
    ++c.at;
    return true;
}

// Reads a string, its quotes included, and answers its raw text between them in `text`.
bool parse_string(Cursor& c, std::string_view& text)
{
    if (peek(c) != '"') return false;
    ++c.at;
    const char* const start = c.at;
    while (true) {
        const unsigned char b = byte(c, 0);
        if (c.at >= c.end || b < 0x20) return false;
        if (b == '"') break;
        if (b == '\\') {
            ++c.at;
            if (!parse_escape(c)) return false;
        } else if (b < 0x80) {
            ++c.at;
        } else {
            const std::size_t n = utf8_length(c);
            if (n == 0) return false;
            c.at += n;
        }
    }
    text = std::string_view(start, static_cast<std::size_t>(c.at - start));
    ++c.at;
    return true;
}

// NOLINTNEXTLINE(misc-no-recursion): the nesting is bounded by max_depth
bool parse_object(Cursor& c, int depth)
{
    ++c.at;
    skip_space(c);
    if (peek(c) == '}') {
        ++c.at;
        return true;
    }
    // Keys compared as written: the writer under test escapes a character one way only.
    std::vector<std::string_view> keys;
    while (true) {
        std::string_view key;
        if (!parse_string(c, key)) return false;
        for (const std::string_view& k : keys)
            if (k == key) return false;
        keys.push_back(key);
        skip_space(c);
        if (peek(c) != ':') return false;
        ++c.at;
        if (!parse_value(c, depth + 1)) return false;
        skip_space(c);
        if (peek(c) == '}') {
            ++c.at;
            return true;
        }
        if (peek(c) != ',') return false;
        ++c.at;
        skip_space(c);
    }
}

// NOLINTNEXTLINE(misc-no-recursion): the nesting is bounded by max_depth
bool parse_array(Cursor& c, int depth)
{
    ++c.at;
    skip_space(c);
    if (peek(c) == ']') {
        ++c.at;
        return true;
    }
    while (true) {
        if (!parse_value(c, depth + 1)) return false;
        skip_space(c);
        if (peek(c) == ']') {
            ++c.at;
            return true;
        }
        if (peek(c) != ',') return false;
        ++c.at;
    }
}

// NOLINTNEXTLINE(misc-no-recursion): the nesting is bounded by max_depth
bool parse_value(Cursor& c, int depth)
{
    if (depth > max_depth) return false;
    skip_space(c);
    std::string_view text;
    switch (peek(c)) {
    case '{': return parse_object(c, depth);
    case '[': return parse_array(c, depth);
    case '"': return parse_string(c, text);
    case 't': return literal(c, "true");
    case 'f': return literal(c, "false");
    case 'n': return literal(c, "null");
    default: return parse_number(c);
    }
}

}  // namespace

bool json_syntax_ok(const char* text, std::size_t size)
{
    Cursor c{text, text + size};
    if (!parse_value(c, 0)) return false;
    skip_space(c);
    return c.at == c.end;
}

}  // namespace pcgdump
