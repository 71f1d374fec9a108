#include "output/json_writer.h"

#include <cstddef>
#include <cstring>

#include "output/out.h"
#include "output/utf8.h"

namespace pcgdump {

int json_depth = 0;
bool json_first[json_max_depth + 1] = {};
std::size_t json_line_breaks = 1;

namespace {

// The bytes of a text or of a hex string taken at one room of the output layer.
constexpr std::size_t json_chunk = 1024;

}  // namespace

void json_begin(bool compact)
{
    json_line_breaks = compact ? 0 : 1;
    json_depth = 0;
    json_first[0] = true;
}

void json_bool(bool value)
{
    if (value)
        out_write("true", 4);
    else
        out_write("false", 5);
}

void json_null() { out_write("null", 4); }

void json_bytes_text(const std::uint8_t* bytes, std::size_t count)
{
    // A record's text takes one room; a longer one a room for each chunk of it.
    char* at = out_room(json_escape_most * json_chunk + 2 + 2);
    *at++ = '"';
    while (count > json_chunk) {
        out_advance(json_put_escaped(at, bytes, json_chunk));
        bytes += json_chunk;
        count -= json_chunk;
        at = out_room(json_escape_most * json_chunk + 2 + 2);
    }
    at = json_put_escaped(at, bytes, count);
    *at++ = '"';
    out_advance(at);
}

void json_text(const char* text)
{
    // NOLINTNEXTLINE(*-reinterpret-cast): the text's characters are read as the bytes they are
    json_bytes_text(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

void json_text_or_null(const char* text)
{
    if (text == nullptr)
        json_null();
    else
        json_text(text);
}

void json_path_text(const char* path)
{
    // NOLINTNEXTLINE(*-reinterpret-cast): the path's characters are read as the bytes they are
    const auto* p = reinterpret_cast<const unsigned char*>(path);
    const unsigned char* const end = p + std::strlen(path);
    out_write("\"", 1);
    while (p < end) {
        // One sequence at a time: a path is written once in a document. ASCII takes JSON's
        // escapes; the rest is kept as UTF-8 or repaired.
        char* at = out_room(json_escape_most);
        if (*p < 0x80)
            at = json_escape_byte(at, *p++);
        else
            at = utf8_put_repaired(at, p, end);
        out_advance(at);
    }
    out_write("\"", 1);
}

void json_hex(const std::uint8_t* bytes, std::size_t count)
{
    // A long run takes a room for each chunk of it.
    char* at = out_room(2 * json_chunk + 2);
    *at++ = '"';
    while (count > json_chunk) {
        out_advance(json_put_hex(at, bytes, json_chunk));
        bytes += json_chunk;
        count -= json_chunk;
        at = out_room(2 * json_chunk + 2);
    }
    at = json_put_hex(at, bytes, count);
    *at++ = '"';
    out_advance(at);
}

}  // namespace pcgdump
