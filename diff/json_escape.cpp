#include "diff/json_escape.h"

#include <cstring>

#include "vocab/out.h"

namespace pcgdump {

namespace {

// Prints one byte of a string as its code point, escaped where JSON requires.
void json_byte(std::uint8_t b)
{
    switch (b) {
    case '"': out_printf("\\\""); return;
    case '\\': out_printf("\\\\"); return;
    case '\b': out_printf("\\b"); return;
    case '\f': out_printf("\\f"); return;
    case '\n': out_printf("\\n"); return;
    case '\r': out_printf("\\r"); return;
    case '\t': out_printf("\\t"); return;
    default: break;
    }
    if (b < 0x20) {
        out_printf("\\u%04x", b);
    } else if (b < 0x80) {
        out_putc(b);
    } else {
        // U+0080 to U+00FF take two bytes in UTF-8: 110000xx 10xxxxxx.
        out_putc(0xC0 | (b >> 6));
        out_putc(0x80 | (b & 0x3F));
    }
}

}  // namespace

void json_bytes(const std::uint8_t* bytes, std::size_t length)
{
    out_putc('"');
    for (std::size_t i = 0; i < length; ++i) json_byte(bytes[i]);
    out_putc('"');
}

void json_text(const char* text)
{
    if (text == nullptr) {
        out_printf("null");
        return;
    }
    // The text's chars are its bytes; viewing them as unsigned is the cast the language allows.
    json_bytes(reinterpret_cast<const std::uint8_t*>(text),  // NOLINT(*-reinterpret-cast)
               std::strlen(text));
}

}  // namespace pcgdump
