#include "html/html_text.h"

#include <cstring>

#include "output/out.h"

namespace pcgdump {

namespace {

// Writes one character that needs no check for UTF-8, escaping those that markup gives a
// meaning: in text and in quoted attributes alike.
void put_ascii(unsigned char c)
{
    switch (c) {
    case '&': out_printf("&amp;"); break;
    case '<': out_printf("&lt;"); break;
    case '>': out_printf("&gt;"); break;
    case '"': out_printf("&quot;"); break;
    case '\'': out_printf("&#39;"); break;
    default: out_putc(c);
    }
}

// Writes U+FFFD, the replacement character, in UTF-8.
void put_replacement() { out_printf("\xEF\xBF\xBD"); }

// Answers whether a byte is a printable ASCII character.
bool printable(unsigned char c) { return c >= 0x20 && c < 0x7F; }

// Answers whether a byte continues a UTF-8 sequence.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Answers the length of the valid UTF-8 sequence of two to four bytes at text, before end, or 0
// when there is none: overlong forms, surrogates and values beyond U+10FFFF are not valid.
int utf8_length(const unsigned char* text, const unsigned char* end)
{
    const unsigned char lead = text[0];
    // The bounds of the second byte, which rule out the overlong and out-of-range forms.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    int length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        if (lead == 0xC2) low = 0xA0;  // U+0080 to U+009F are control characters
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (end - text < length || text[1] < low || text[1] > high) return 0;
    for (int at = 2; at < length; ++at)
        if (!continuation(text[at])) return 0;
    return length;
}

}  // namespace

void html_text(const char* text) { html_text(text, std::strlen(text)); }

void html_text(const char* text, std::size_t length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text);  // NOLINT(*-reinterpret-cast)
    const unsigned char* const end = p + length;
    while (p < end && *p != 0) {
        if (*p < 0x80) {
            if (printable(*p))
                put_ascii(*p);
            else
                put_replacement();
            ++p;
            continue;
        }
        const int bytes = utf8_length(p, end);
        if (bytes == 0) {
            put_replacement();
            ++p;
            continue;
        }
        for (int at = 0; at < bytes; ++at) out_putc(p[at]);
        p += bytes;
    }
}

void html_name(const std::uint8_t* bytes, int length)
{
    for (int at = 0; at < length; ++at) {
        const unsigned char c = bytes[at];
        if (printable(c)) {
            put_ascii(c);
        } else if (c >= 0xA0) {
            // Latin-1's upper half is U+00A0 to U+00FF: two bytes in UTF-8.
            out_putc(0xC0 | (c >> 6));
            out_putc(0x80 | (c & 0x3F));
        } else {
            put_replacement();
        }
    }
}

}  // namespace pcgdump
