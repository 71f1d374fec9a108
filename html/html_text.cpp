#include "html/html_text.h"

#include <cstring>

#include "output/out.h"
#include "output/utf8.h"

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

// Answers whether a valid sequence of two bytes is one of U+0080 to U+009F, the control
// characters of Latin-1's range, which the page shows as U+FFFD as it does the ASCII ones.
bool c1_control(const unsigned char* text, std::size_t length)
{
    return length == 2 && text[0] == 0xC2 && text[1] < 0xA0;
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
        const std::size_t bytes = utf8_sequence(p, end);
        if (bytes == 0 || c1_control(p, bytes)) {
            put_replacement();
            ++p;
            continue;
        }
        out_write(p, bytes);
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
