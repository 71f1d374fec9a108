// Pieces of a line laid down straight into the room out_room answers, for a line printed so
// often that its format's pieces are worth writing by hand: each writes at `at`, answers the
// end of what it wrote, and makes exactly the text its printf conversion makes. They check no
// room: the caller has asked out_room for the whole line's longest text, and each may store up
// to out_slack characters beyond what it answers, which the next piece overwrites.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "output/digits.h"
#include "output/out_format.h"

namespace pcgdump {

// Writes a signed byte as "%+03d" does: one four-character move, three or four of them kept.
OUT_INLINE char* out_put_signed_byte(char* at, std::int8_t value)
{
    const auto byte = static_cast<std::uint8_t>(value);
    std::memcpy(at, out_signed_byte_texts.text + 4 * std::size_t{byte}, 4);
    return at + (value >= 100 || value <= -100 ? 4 : 3);
}

// Writes a number below 100 as "%02d" does.
OUT_INLINE char* out_put_two_digits(char* at, unsigned value)
{
    std::memcpy(at, out_digit_pairs + 2 * std::size_t{value}, 2);
    return at + 2;
}

// Writes an int as "%03d" does: a sign for a negative number, then at least three characters
// of sign and digits, zeros first. A number of at most five digits, every 16-bit one, is laid
// out with no branch on its sign or its length: its five digits in one word, of which
// the ones the number shows are moved in one go.
OUT_INLINE char* out_put_int_03(char* at, int value)
{
    // Negated in unsigned arithmetic, so that the most negative value needs no special case.
    const OutNumberType magnitude =
        value < 0 ? 0ULL - static_cast<OutNumberType>(value) : static_cast<OutNumberType>(value);
    const std::size_t negative = std::size_t{value < 0};
    *at = '-';
    at += negative;
    if (magnitude >= 100000) {
        const std::size_t digits = out_decimal_digits(magnitude);
        return out_put_digits(at, digits, magnitude, false, false);
    }
    const auto m = static_cast<unsigned>(magnitude);
    const std::size_t digits = std::size_t{1} + std::size_t{m >= 10} + std::size_t{m >= 100} +
                               std::size_t{m >= 1000} + std::size_t{m >= 10000};
    // The sign counts in the width of three.
    const std::size_t least = 3 - negative;
    const std::size_t shown = digits > least ? digits : least;
    if constexpr (std::endian::native == std::endian::little) {
        // The five digits in a register, the first in the lowest byte; the ones not shown are
        // shifted out, so that the word is stored with no reload of bytes just stored.
        std::uint16_t high = 0;
        std::uint16_t low = 0;
        std::memcpy(&high, out_digit_pairs + 2 * std::size_t{m / 100 % 100}, 2);
        std::memcpy(&low, out_digit_pairs + 2 * std::size_t{m % 100}, 2);
        std::uint64_t word =
            std::uint64_t{'0' + m / 10000} | std::uint64_t{high} << 8 | std::uint64_t{low} << 24;
        word >>= 8 * (5 - shown);
        std::memcpy(at, &word, 8);
    } else {
        char scratch[16] = {};
        scratch[0] = static_cast<char>('0' + m / 10000);
        std::memcpy(scratch + 1, out_digit_pairs + 2 * std::size_t{m / 100 % 100}, 2);
        std::memcpy(scratch + 3, out_digit_pairs + 2 * std::size_t{m % 100}, 2);
        std::memcpy(at, scratch + 5 - shown, 8);
    }
    return at + shown;
}

// Writes a label as "%-Ns" does (N at most 4), for a label of at most out_string_allowance - 1
// characters: its allowance in one move, then four blanks behind the label, of which the
// padding keeps what it needs.
template <std::size_t Width>
OUT_INLINE char* out_put_label_left(char* at, const OutLabel& label)
{
    static_assert(Width <= 4);
    std::memcpy(at, label.text, out_string_allowance);
    std::memcpy(at + label.length, "    ", 4);
    return at + (label.length > Width ? label.length : Width);
}

// Writes a label as "%Ns" does (N at most 4), for a label of at most out_string_allowance - 1
// characters: four blanks, then the label's allowance moved to where the padding ends.
template <std::size_t Width>
OUT_INLINE char* out_put_label_right(char* at, const OutLabel& label)
{
    static_assert(Width <= 4);
    std::memcpy(at, "    ", 4);
    const std::size_t pad = label.length < Width ? Width - label.length : 0;
    std::memcpy(at + pad, label.text, out_string_allowance);
    return at + pad + label.length;
}

// Writes a label as "%s" does, for a label of at most out_string_allowance - 1 characters.
OUT_INLINE char* out_put_label(char* at, const OutLabel& label)
{
    std::memcpy(at, label.text, out_string_allowance);
    return at + label.length;
}

// Writes a literal's characters, its NUL left out.
template <std::size_t N>
OUT_INLINE char* out_put_literal(char* at, const char (&literal)[N])
{
    std::memcpy(at, literal, N - 1);
    return at + (N - 1);
}

}  // namespace pcgdump
