#include "fuzz/json_syntax.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace pcgdump {

namespace {

// Nesting deeper than this is refused rather than followed down the stack.
constexpr int max_depth = 64;

// A cursor over the text; every read past the end sees a NUL, which no rule accepts.
struct Cursor {
    const char* at;
    const char* end;
    char peek() const { return at < end ? *at : '\0'; }
    unsigned char byte(std::size_t ahead) const
    {
        return at + ahead < end ? static_cast<unsigned char>(at[ahead]) : 0;
    }
};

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
    if (c.peek() == '-') ++c.at;
    if (c.peek() == '0') {
        ++c.at;
    } else if (is_digit(c.peek())) {
        while (is_digit(c.peek())) ++c.at;
    } else {
        return false;
    }
    if (c.peek() == '.') {
        ++c.at;
        if (!is_digit(c.peek())) return false;
        while (is_digit(c.peek())) ++c.at;
    }
    if (c.peek() == 'e' || c.peek() == 'E') {
        ++c.at;
        if (c.peek() == '+' || c.peek() == '-') ++c.at;
        if (!is_digit(c.peek())) return false;
        while (is_digit(c.peek())) ++c.at;
    }
    return true;
}

// Answers the length of the UTF-8 sequence at the cursor, or 0 for none.
std::size_t utf8_length(const Cursor& c)
{
    const unsigned char b = c.byte(0);
    std::size_t n = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (c.byte(1) < low || c.byte(1) > high) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (c.byte(i) < 0x80 || c.byte(i) > 0xBF) return 0;
    return n;
}

// Reads a string, its quotes included, and answers its raw text between them in `text`.
bool parse_string(Cursor& c, std::string_view& text)
{
    if (c.peek() != '"') return false;
    ++c.at;
    const char* const start = c.at;
    while (true) {
        const unsigned char b = c.byte(0);
        if (c.at >= c.end || b < 0x20) return false;
        if (b == '"') break;
        if (b == '\\') {
            ++c.at;
            const char e = c.peek();
            if (e == 'u') {
                for (int i = 1; i <= 4; ++i)
                    if (!is_hex(static_cast<char>(c.byte(static_cast<std::size_t>(i)))))
                        return false;
                c.at += 5;
            } else if (e != '\0' && std::strchr("\"\\/bfnrt", e) != nullptr) {
                ++c.at;
            } else {
                return false;
            }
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

bool parse_object(Cursor& c, int depth)
{
    ++c.at;
    skip_space(c);
    if (c.peek() == '}') {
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
        if (c.peek() != ':') return false;
        ++c.at;
        if (!parse_value(c, depth + 1)) return false;
        skip_space(c);
        if (c.peek() == '}') {
            ++c.at;
            return true;
        }
        if (c.peek() != ',') return false;
        ++c.at;
        skip_space(c);
    }
}

bool parse_array(Cursor& c, int depth)
{
    ++c.at;
    skip_space(c);
    if (c.peek() == ']') {
        ++c.at;
        return true;
    }
    while (true) {
        if (!parse_value(c, depth + 1)) return false;
        skip_space(c);
        if (c.peek() == ']') {
            ++c.at;
            return true;
        }
        if (c.peek() != ',') return false;
        ++c.at;
    }
}

bool parse_value(Cursor& c, int depth)
{
    if (depth > max_depth) return false;
    skip_space(c);
    std::string_view text;
    switch (c.peek()) {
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
