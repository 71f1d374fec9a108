// The one check of UTF-8 that every form makes of the text it shows as UTF-8 (a path, a
// message's text on the page) and that the fuzzers' strict JSON check holds documents to; the one
// repair of a text that is not UTF-8, the one decoder of a character's code point (pcgdump -r's
// texts), and the one mapping of the file's bytes to the code points of the same numbers,
// U+0000 to U+00FF, that the document, the catalogue and the page show the file's texts in.
#pragma once

#include <cstddef>

namespace pcgdump {

// Answers the length, 1 to 4, of the valid UTF-8 sequence at the start of text, which end
// bounds, or 0 when the bytes there are not one: a stray continuation byte, a sequence cut by
// end, an overlong form, a surrogate, or a code point beyond U+10FFFF. A NUL is a sequence of
// its own, so that a text a NUL ends may pass its end as the bound.
constexpr std::size_t utf8_sequence(const unsigned char* text, const unsigned char* end)
{
    if (text >= end) return 0;
    const unsigned char lead = text[0];
    if (lead < 0x80) return 1;
    // The bounds of the second byte, which rule out the overlong and out-of-range forms.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    std::size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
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
    if (static_cast<std::size_t>(end - text) < length || text[1] < low || text[1] > high) return 0;
    for (std::size_t at = 2; at < length; ++at)
        if (text[at] < 0x80 || text[at] > 0xBF) return 0;
    return length;
}

// Answers the code point of the valid UTF-8 sequence at the start of text, which end bounds,
// into code, and its length as utf8_sequence answers it; 0, with code untouched, when the bytes
// there are no sequence.
constexpr std::size_t utf8_decode(const unsigned char* text, const unsigned char* end,
                                  unsigned& code)
{
    const std::size_t length = utf8_sequence(text, end);
    if (length == 0) return 0;
    if (length == 1) {
        code = text[0];
        return 1;
    }
    unsigned value = text[0] & (0x3FU >> (length - 1));
    for (std::size_t at = 1; at < length; ++at) value = value << 6 | (text[at] & 0x3FU);
    code = value;
    return length;
}

// The longest form latin1_put and utf8_put_repaired lay down.
inline constexpr std::size_t utf8_most = 4;

// Lays down a byte as the code point of the same number, U+0000 to U+00FF, in UTF-8 at `to`:
// itself below 0x80, two bytes from there. Answers the end.
constexpr char* latin1_put(char* to, unsigned char byte)
{
    if (byte < 0x80) {
        *to++ = static_cast<char>(byte);
        return to;
    }
    *to++ = static_cast<char>(0xC0 | (byte >> 6));
    *to++ = static_cast<char>(0x80 | (byte & 0x3F));
    return to;
}

// U+FFFD, the replacement character, in UTF-8.
inline constexpr char utf8_replacement[] = "\xEF\xBF\xBD";

// Lays down, at `to`, the valid UTF-8 sequence at the start of text as it stands, or U+FFFD in
// place of the first byte of bytes that are none; moves text past what it took, which end
// bounds, and answers the end of what it laid down (at most utf8_most bytes). A text repaired
// so, sequence by sequence, is valid UTF-8 and keeps every valid character of its own.
constexpr char* utf8_put_repaired(char* to, const unsigned char*& text, const unsigned char* end)
{
    const std::size_t length = utf8_sequence(text, end);
    if (length == 0) {
        for (std::size_t at = 0; at < 3; ++at) *to++ = utf8_replacement[at];
        ++text;
        return to;
    }
    for (std::size_t at = 0; at < length; ++at) *to++ = static_cast<char>(text[at]);
    text += length;
    return to;
}

}  // namespace pcgdump
