// The digits every printed number is made of: decimal pairs and hexadecimal pairs, filled while
// compiling. The formatter, the JSON writer and the label library's stdio texts all take their
// digits from here, so that a number reads the same in every form.
#pragma once

#include <cstddef>

namespace pcgdump {

// Two decimal digits of every number below 100, for converting two digits a step.
inline constexpr char out_digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Two hexadecimal digits of every byte, in upper and in lower case, for converting a byte a step.
struct OutHexPairs {
    char upper[512];
    char lower[512];
};

// Fills the table of hexadecimal pairs while compiling.
consteval OutHexPairs out_make_hex_pairs()
{
    OutHexPairs pairs{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        pairs.upper[2 * byte] = "0123456789ABCDEF"[byte >> 4];
        pairs.upper[2 * byte + 1] = "0123456789ABCDEF"[byte & 15];
        pairs.lower[2 * byte] = "0123456789abcdef"[byte >> 4];
        pairs.lower[2 * byte + 1] = "0123456789abcdef"[byte & 15];
    }
    return pairs;
}

inline constexpr OutHexPairs out_hex_pairs = out_make_hex_pairs();

// The texts "%+03d" makes of every signed byte, four characters each (a blank behind the
// three-character ones), indexed by the byte as unsigned.
struct OutSignedByteTexts {
    char text[256 * 4];
};

// Fills the table while compiling.
consteval OutSignedByteTexts out_make_signed_byte_texts()
{
    OutSignedByteTexts texts{};
    for (int byte = 0; byte < 256; ++byte) {
        const int value = byte < 128 ? byte : byte - 256;
        const int magnitude = value < 0 ? -value : value;
        char* const to = texts.text + 4 * byte;
        to[0] = value < 0 ? '-' : '+';
        if (magnitude >= 100) {
            to[1] = static_cast<char>('0' + magnitude / 100);
            to[2] = static_cast<char>('0' + magnitude / 10 % 10);
            to[3] = static_cast<char>('0' + magnitude % 10);
        } else {
            to[1] = static_cast<char>('0' + magnitude / 10);
            to[2] = static_cast<char>('0' + magnitude % 10);
            to[3] = ' ';
        }
    }
    return texts;
}

inline constexpr OutSignedByteTexts out_signed_byte_texts = out_make_signed_byte_texts();

// The texts "%03d" makes of every byte, four characters each (a blank fourth); "%02d" of a byte
// below 100 is the same text from its second character on.
struct OutByteTexts {
    char text[256 * 4];
};

// Fills the table while compiling.
consteval OutByteTexts out_make_byte_texts()
{
    OutByteTexts texts{};
    for (int byte = 0; byte < 256; ++byte) {
        char* const to = texts.text + 4 * byte;
        to[0] = static_cast<char>('0' + byte / 100);
        to[1] = static_cast<char>('0' + byte / 10 % 10);
        to[2] = static_cast<char>('0' + byte % 10);
        to[3] = ' ';
    }
    return texts;
}

inline constexpr OutByteTexts out_byte_texts = out_make_byte_texts();

}  // namespace pcgdump
