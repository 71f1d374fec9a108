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

}  // namespace pcgdump
