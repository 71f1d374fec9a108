// The one check of UTF-8 that every form makes of the text it shows as UTF-8 (a path, a
// message's text on the page) and that the fuzzers' strict JSON check holds documents to.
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

}  // namespace pcgdump
