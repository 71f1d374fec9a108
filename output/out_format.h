// The report's formatter: printf-style formats, parsed while the program is compiled into a
// short list of pieces (literal text, then the conversion of one argument; a last piece holds
// the text after the last conversion), each conversion checked there against the type of its
// argument, and the longest text that each piece can make worked out there too.
//
// At run time a call first makes sure that its window has room for the longest text the
// format can make; then every piece is written with no further check, the literal text copied
// in fixed-size moves and the numbers converted by hand. This quick way is inlined into each
// call, where the compiler knows every piece and keeps only the code that piece needs. A call
// without that room, or whose string turns out longer than the room set aside for it, goes to
// the long way: one routine for every format, which reads the format again as it writes and
// checks the room for every character. Both make exactly the text the C library's printf makes.
//
// A format holds literal text, at most two "%%", and conversions of the form
//     % [flags] [width] [.precision] [l or ll] conversion
// with widths and precisions below 65535, and these conversions and argument types:
//     d, i         int, and the narrower integer types that promote to it (not bool)
//     u, x, X      unsigned int, unsigned short, unsigned char, and char
//     ld           long
//     lu, lx, lX   unsigned long
//     lld          long long, for a number that needs 64 bits wherever long has only 32
//     llu, llx     unsigned long long, and llX
//     c            int, char, signed char, unsigned char
//     s            char* or const char*; a null pointer prints as "(null)"; or an OutString,
//                  a text whose length is known, which is printed without a look for its end
// The flags are '-' (pad on the right; overrides '0'), '0' (pad numbers with zeros; turned off
// by a precision; not on c or s), and on d, i and s also '+' and ' ' (which do nothing on s).
// Anything else, such as '#', '*', a length other than l or ll, or an argument whose type does not
// fit its conversion, is rejected when the call is compiled.
//
// A format should reach out_printf or format_into straight from its literal. A routine that
// hands one on should take it as a const OutFormat<...>& and be OUT_INLINE itself; otherwise the
// text is still right, but the compiler no longer sees the pieces and makes large, slow code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "output/digits.h"

namespace pcgdump {

// The conversion that ends a piece of a parsed format.
enum class OutPieceKind : std::uint8_t {
    none,          // the piece is literal text only
    signed_dec,    // d, i, ld
    unsigned_dec,  // u, lu
    hex,           // x, X, lx, lX
    character,     // c
    string,        // s
};

// Flag bits of a conversion piece.
inline constexpr std::uint8_t out_flag_left = 1;        // '-': pad on the right
inline constexpr std::uint8_t out_flag_plus = 2;        // '+': a sign on every signed number
inline constexpr std::uint8_t out_flag_space = 4;       // ' ': a blank before a non-negative number
inline constexpr std::uint8_t out_flag_zero = 8;        // '0': pad numbers with leading zeros
inline constexpr std::uint8_t out_flag_upper = 16;      // X: upper-case hexadecimal digits
inline constexpr std::uint8_t out_flag_long = 32;       // l: the argument is a long
inline constexpr std::uint8_t out_flag_long_long = 64;  // ll: the argument is a long long

// Precision of a conversion that has none.
inline constexpr std::uint16_t out_no_precision = 0xFFFF;

// The most "%%" escapes one format may hold. Each ends a run of literal text, and every run
// is a copy that each call makes.
inline constexpr std::size_t out_max_escapes = 2;

// The characters set aside for a string that has no precision, when its width is smaller: the
// report's labels are shorter. A longer string makes its call check the room it needs.
inline constexpr std::size_t out_string_allowance = 16;

// A run of literal text in a format: an offset and a character count.
struct OutRun {
    std::uint16_t start = 0;
    std::uint16_t length = 0;
};

// One step of a parsed format: literal text, then one conversion, or none in the last piece.
// A "%%" in the text ends a run there, the run keeping the first '%' of the two.
struct OutPiece {
    OutRun text[out_max_escapes + 1] = {};       // the literal text, in runs between "%%"
    OutPieceKind kind = OutPieceKind::none;      // the conversion after the text
    std::uint8_t flags = 0;                      // out_flag_* bits
    std::uint16_t width = 0;                     // minimum field width, 0 for none
    std::uint16_t precision = out_no_precision;  // digits or characters, or none
    std::size_t rest = 0;  // the longest text of this piece and all after it, strings counted
                           // at their allowance
};

// A text whose length is known, for a %s conversion: a string literal (its length worked out
// while compiling), or a label whose length its maker knows. It holds length characters, none
// of them NUL; a precision cuts it as it cuts any string.
struct OutString {
    const char* text;
    std::size_t length;

    constexpr OutString(const char* characters, std::size_t count) : text(characters), length(count)
    {
    }

    // Implicit on purpose: a call passes a literal as it stands. Its text ends at its first NUL,
    // as printf's would.
    template <std::size_t N>
    // cppcheck-suppress noExplicitConstructor
    consteval OutString(const char (&literal)[N]) : text(literal), length(0)
    {
        while (length + 1 < N && literal[length] != '\0') ++length;
    }
};

// A text whose length is known and in whose storage out_string_allowance characters may be
// read, however short it is, such as a label kept in a fixed-size entry: the quick way copies
// one that fits its allowance in a single move of that many characters.
struct OutLabel : OutString {
    constexpr OutLabel(const char* characters, std::size_t count) : OutString(characters, count) {}
};

// What the type of an argument is, as far as conversions care.
enum class OutArgType : std::uint8_t {
    other,  // nothing a conversion takes
    plain_char,
    signed_char,
    unsigned_char,
    signed_short,
    unsigned_short,
    signed_int,
    unsigned_int,
    signed_long,
    unsigned_long,
    signed_long_long,
    unsigned_long_long,
    text,        // char* or const char*
    sized_text,  // OutString or OutLabel
};

// Why a format cannot be used with its arguments.
enum class OutFormatFault : std::uint8_t {
    none,
    unsupported_conversion,  // unknown conversion, flag, length, '*', or a '%' at the end
    argument_type_mismatch,  // an argument's type does not fit its conversion
    too_few_arguments,
    too_many_arguments,
    too_many_escapes,  // more "%%" than out_max_escapes
    too_long,          // a format, width or precision beyond 16 bits
};

// The class of an argument type; arrays of char arrive here already decayed to pointers.
template <class T>
consteval OutArgType out_arg_type()
{
    if constexpr (std::is_same_v<T, char>)
        return OutArgType::plain_char;
    else if constexpr (std::is_same_v<T, signed char>)
        return OutArgType::signed_char;
    else if constexpr (std::is_same_v<T, unsigned char>)
        return OutArgType::unsigned_char;
    else if constexpr (std::is_same_v<T, short>)
        return OutArgType::signed_short;
    else if constexpr (std::is_same_v<T, unsigned short>)
        return OutArgType::unsigned_short;
    else if constexpr (std::is_same_v<T, int>)
        return OutArgType::signed_int;
    else if constexpr (std::is_same_v<T, unsigned int>)
        return OutArgType::unsigned_int;
    else if constexpr (std::is_same_v<T, long>)
        return OutArgType::signed_long;
    else if constexpr (std::is_same_v<T, unsigned long>)
        return OutArgType::unsigned_long;
    else if constexpr (std::is_same_v<T, long long>)
        return OutArgType::signed_long_long;
    else if constexpr (std::is_same_v<T, unsigned long long>)
        return OutArgType::unsigned_long_long;
    else if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, const char*>)
        return OutArgType::text;
    else if constexpr (std::is_same_v<T, OutString> || std::is_same_v<T, OutLabel>)
        return OutArgType::sized_text;
    else
        return OutArgType::other;
}

// Whether a conversion takes an argument of this type; the rules of printf's promotions.
consteval bool out_conversion_takes(const OutPiece& piece, OutArgType type)
{
    const bool wide = (piece.flags & out_flag_long) != 0;
    const bool widest = (piece.flags & out_flag_long_long) != 0;
    switch (piece.kind) {
    case OutPieceKind::signed_dec:
        if (widest) return type == OutArgType::signed_long_long;
        if (wide) return type == OutArgType::signed_long;
        return type == OutArgType::plain_char || type == OutArgType::signed_char ||
               type == OutArgType::unsigned_char || type == OutArgType::signed_short ||
               type == OutArgType::unsigned_short || type == OutArgType::signed_int;
    case OutPieceKind::unsigned_dec:
    case OutPieceKind::hex:
        if (widest) return type == OutArgType::unsigned_long_long;
        if (wide) return type == OutArgType::unsigned_long;
        return type == OutArgType::plain_char || type == OutArgType::unsigned_char ||
               type == OutArgType::unsigned_short || type == OutArgType::unsigned_int;
    case OutPieceKind::character:
        return type == OutArgType::plain_char || type == OutArgType::signed_char ||
               type == OutArgType::unsigned_char || type == OutArgType::signed_int;
    case OutPieceKind::string: return type == OutArgType::text || type == OutArgType::sized_text;
    case OutPieceKind::none: break;
    }
    return false;
}

// Reads a run of decimal digits at text[at], for a width or a precision; answers false when
// the number does not fit its 16 bits.
constexpr bool out_parse_number(const char* text, std::size_t& at, std::uint16_t& value)
{
    std::uint32_t number = 0;
    while (text[at] >= '0' && text[at] <= '9') {
        number = number * 10 + static_cast<std::uint32_t>(text[at] - '0');
        if (number >= out_no_precision) return false;
        ++at;
    }
    value = static_cast<std::uint16_t>(number);
    return true;
}

// Parses the conversion that follows a '%' at text[at] and leaves at behind it.
constexpr OutFormatFault out_parse_conversion(const char* text, std::size_t& at, OutPiece& piece)
{
    for (;; ++at) {
        const char flag = text[at];
        if (flag == '-')
            piece.flags |= out_flag_left;
        else if (flag == '+')
            piece.flags |= out_flag_plus;
        else if (flag == ' ')
            piece.flags |= out_flag_space;
        else if (flag == '0')
            piece.flags |= out_flag_zero;
        else
            break;
    }
    if (!out_parse_number(text, at, piece.width)) return OutFormatFault::too_long;
    if (text[at] == '.') {
        ++at;
        if (!out_parse_number(text, at, piece.precision)) return OutFormatFault::too_long;
    }
    if (text[at] == 'l' && text[at + 1] == 'l') {
        piece.flags |= out_flag_long_long;
        at += 2;
    } else if (text[at] == 'l') {
        piece.flags |= out_flag_long;
        ++at;
    }
    const bool wide = (piece.flags & (out_flag_long | out_flag_long_long)) != 0;
    const bool sign_flags = (piece.flags & (out_flag_plus | out_flag_space)) != 0;
    const bool zero_flag = (piece.flags & out_flag_zero) != 0;
    const bool precision = piece.precision != out_no_precision;
    switch (text[at]) {
    case 'd':
    case 'i': piece.kind = OutPieceKind::signed_dec; break;
    case 'u': piece.kind = OutPieceKind::unsigned_dec; break;
    case 'X': piece.flags |= out_flag_upper; [[fallthrough]];
    case 'x': piece.kind = OutPieceKind::hex; break;
    case 'c': piece.kind = OutPieceKind::character; break;
    case 's': piece.kind = OutPieceKind::string; break;
    default: return OutFormatFault::unsupported_conversion;
    }
    ++at;
    // The combinations printf leaves undefined, or that this formatter does not carry.
    if (piece.kind == OutPieceKind::unsigned_dec || piece.kind == OutPieceKind::hex) {
        if (sign_flags) return OutFormatFault::unsupported_conversion;
    } else if (piece.kind == OutPieceKind::string) {
        if (wide || zero_flag) return OutFormatFault::unsupported_conversion;
    } else if (piece.kind == OutPieceKind::character) {
        if (wide || zero_flag || sign_flags || precision)
            return OutFormatFault::unsupported_conversion;
    }
    return OutFormatFault::none;
}

// Reads the run of literal text at text[at], up to the next conversion, "%%" or the end of the
// format, and leaves at behind it and its "%%". A run that a "%%" ends keeps its first '%'.
// Answers whether a "%%" ended it. Used while compiling, to split a format, and by the long way
// at run time, which reads the format again.
constexpr bool out_parse_run(const char* text, std::size_t& at, OutRun& run)
{
    const std::size_t start = at;
    while (text[at] != '\0' && text[at] != '%') ++at;
    run.start = static_cast<std::uint16_t>(start);
    run.length = static_cast<std::uint16_t>(at - start);
    if (text[at] != '%' || text[at + 1] != '%') return false;
    ++run.length;
    at += 2;
    return true;
}

// Reads the literal text of a piece at text[at], run after run, up to a conversion or the end
// of the format; escapes counts the "%%" of the whole format so far.
consteval OutFormatFault out_parse_text(const char* text, std::size_t& at, OutPiece& piece,
                                        std::size_t& escapes)
{
    for (OutRun& run : piece.text) {
        if (at >= out_no_precision) return OutFormatFault::too_long;
        if (!out_parse_run(text, at, run))
            return at >= out_no_precision ? OutFormatFault::too_long : OutFormatFault::none;
        if (++escapes > out_max_escapes) return OutFormatFault::too_many_escapes;
    }
    // Never reached: a piece has a run for every "%%" a format may hold, and one more.
    return OutFormatFault::too_many_escapes;
}

// Splits a format into pieces, one for each conversion and one for the text after the last,
// and checks each conversion against the type of its argument. Answers the first fault found,
// or none; pieces holds the result.
consteval OutFormatFault out_parse_format(const char* text, const OutArgType* types,
                                          std::size_t type_count, OutPiece* pieces)
{
    std::size_t escapes = 0;
    std::size_t at = 0;
    for (std::size_t args = 0;; ++args) {
        OutPiece piece{};
        const OutFormatFault text_fault = out_parse_text(text, at, piece, escapes);
        if (text_fault != OutFormatFault::none) return text_fault;
        if (text[at] == '\0') {
            // The text after the last conversion.
            if (args != type_count) return OutFormatFault::too_many_arguments;
            pieces[args] = piece;
            return OutFormatFault::none;
        }
        ++at;
        const OutFormatFault fault = out_parse_conversion(text, at, piece);
        if (fault != OutFormatFault::none) return fault;
        if (args == type_count) return OutFormatFault::too_few_arguments;
        if (!out_conversion_takes(piece, types[args]))
            return OutFormatFault::argument_type_mismatch;
        pieces[args] = piece;
    }
}

// The larger of two sizes.
constexpr std::size_t out_larger(std::size_t a, std::size_t b) { return a > b ? a : b; }

// The most digits an unsigned type of this many bits has in decimal or in hexadecimal.
consteval std::size_t out_digits_of_bits(int bits, bool hex)
{
    if (hex) return static_cast<std::size_t>(bits + 3) / 4;
    // 2^bits - 1 has the digits of 2^bits, which is never a power of ten: 1 + bits * log10(2),
    // rounded down. 30103 / 100000 is log10(2) rounded up, which no width below 2^16 bits tips
    // over a whole number.
    return static_cast<std::size_t>(bits) * 30103 / 100000 + 1;
}

// The most digits the argument of a conversion can have, as its length modifier makes it: an
// int, a long or a long long, whose widths each platform chooses (a long has 32 bits on
// 64-bit Windows and in WebAssembly, 64 on 64-bit Linux). A signed type's magnitude has one
// bit fewer.
template <class Int, class Long, class LongLong>
consteval std::size_t out_most_digits(const OutPiece& piece, bool hex)
{
    if ((piece.flags & out_flag_long_long) != 0)
        return out_digits_of_bits(std::numeric_limits<LongLong>::digits, hex);
    if ((piece.flags & out_flag_long) != 0)
        return out_digits_of_bits(std::numeric_limits<Long>::digits, hex);
    return out_digits_of_bits(std::numeric_limits<Int>::digits, hex);
}

// The longest text one piece can make: its literal, then its field, which is the larger of the
// width and the longest conversion (a sign, then the precision's digits or the most digits of
// the argument's type). A string without a precision counts at its allowance.
consteval std::size_t out_piece_longest(const OutPiece& piece)
{
    const std::size_t signed_digits = out_most_digits<int, long, long long>(piece, false);
    const std::size_t unsigned_digits =
        out_most_digits<unsigned, unsigned long, unsigned long long>(piece, false);
    const std::size_t hex_digits =
        out_most_digits<unsigned, unsigned long, unsigned long long>(piece, true);
    const std::size_t precision = piece.precision == out_no_precision ? 0 : piece.precision;
    std::size_t conversion = 0;
    std::size_t literal = 0;
    for (const OutRun& run : piece.text) literal += run.length;
    switch (piece.kind) {
    case OutPieceKind::none: return literal;
    case OutPieceKind::signed_dec: conversion = 1 + out_larger(precision, signed_digits); break;
    case OutPieceKind::unsigned_dec: conversion = out_larger(precision, unsigned_digits); break;
    case OutPieceKind::hex: conversion = out_larger(precision, hex_digits); break;
    case OutPieceKind::character: conversion = 1; break;
    case OutPieceKind::string:
        conversion = piece.precision == out_no_precision ? out_string_allowance : precision;
        break;
    }
    return literal + out_larger(piece.width, conversion);
}

// Never defined and never constexpr: a format that calls one of these does not compile, and
// the compiler's message names the fault.
namespace bad_format {
void unsupported_conversion();
void argument_type_does_not_fit_its_conversion();
void too_few_arguments();
void too_many_arguments();
void too_many_percent_escapes();
void format_width_or_precision_too_long();
}  // namespace bad_format

// A format string checked against the argument types Args while the call is compiled, in the
// manner of std::format_string; it holds the literal, its parsed pieces, and the room its
// longest text takes.
template <class... Args>
struct OutFormat {
    // One piece per conversion, and one for the text after the last.
    static constexpr std::size_t count = sizeof...(Args) + 1;

    const char* text;      // the literal itself, where the pieces' text lies
    std::size_t room = 0;  // the longest text of the whole format, strings at their allowance
    OutPiece pieces[count] = {};

    // The arguments' types, for the long way, which reads the pieces again from the text alone.
    static constexpr OutArgType arg_types[count] = {out_arg_type<Args>()..., OutArgType::other};

    // Implicit on purpose: a call passes its format as a plain string literal.
    template <std::size_t N>
    // cppcheck-suppress noExplicitConstructor
    consteval OutFormat(const char (&literal)[N]) : text(literal)
    {
        constexpr OutArgType types[] = {out_arg_type<Args>()..., OutArgType::other};
        switch (out_parse_format(literal, types, sizeof...(Args), pieces)) {
        case OutFormatFault::none: break;
        case OutFormatFault::unsupported_conversion: bad_format::unsupported_conversion(); break;
        case OutFormatFault::argument_type_mismatch:
            bad_format::argument_type_does_not_fit_its_conversion();
            break;
        case OutFormatFault::too_few_arguments: bad_format::too_few_arguments(); break;
        case OutFormatFault::too_many_arguments: bad_format::too_many_arguments(); break;
        case OutFormatFault::too_many_escapes: bad_format::too_many_percent_escapes(); break;
        case OutFormatFault::too_long: bad_format::format_width_or_precision_too_long(); break;
        }
        for (std::size_t place = count; place-- > 0;) {
            pieces[place].rest = out_piece_longest(pieces[place]) + room;
            room = pieces[place].rest;
        }
    }
};

// Whether a format may be used with arguments of these types: the check the compiler makes
// on every call, answered as a value so that it can be shown with static_assert.
template <class... Args>
consteval bool out_format_valid(const char* text)
{
    constexpr OutArgType types[] = {out_arg_type<Args>()..., OutArgType::other};
    OutPiece pieces[OutFormat<Args...>::count] = {};
    return out_parse_format(text, types, sizeof...(Args), pieces) == OutFormatFault::none;
}

// The widest integer a conversion takes; every integer argument is held as one, and every
// magnitude is worked in one.
using OutNumberType = unsigned long long;

// One argument at run time. Integers hold their value converted to the widest unsigned type
// (negative numbers wrap), from which each conversion takes back the type printf would read.
// A text whose length is known stays where the call holds it.
union OutArg {
    OutNumberType number;
    const char* text;
    const OutString* sized;
};

// Packs one argument; the format has already checked that its type is one a conversion takes.
// The argument is the call's own, which outlives the packing.
template <class T>
constexpr OutArg out_arg(const T& value)
{
    if constexpr (std::is_integral_v<T>)
        return OutArg{.number = static_cast<OutNumberType>(value)};
    else if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, const char*>)
        return OutArg{.text = value};
    else if constexpr (std::is_same_v<T, OutString> || std::is_same_v<T, OutLabel>)
        return OutArg{.sized = &value};
    else
        return OutArg{.number = 0};
}

// Where formatted text goes: a window of some buffer, and what becomes of text that does not fit.
struct OutText {
    char* next;                    // where the next character goes
    char* end;                     // one past the last character that fits
    std::size_t dropped;           // characters that found no room and were not spilled
    void (*spill)(OutText& text);  // empties a full window; null: what does not fit is dropped
};

// The quick way lays down a run of up to 16 blanks or zeros in one 16-character move, which may
// reach this far past the end of the text. A call takes the quick way only when its window has
// this much room beyond the format's longest text.
inline constexpr std::size_t out_slack = 16;

// Without optimisation, or under a sanitizer, the compiler folds nothing, and forced inlining
// would only make every call large and slow to compile: there it chooses for itself.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define OUT_FOLDS_NOTHING
#endif
#endif
#if !defined(__OPTIMIZE__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OUT_FOLDS_NOTHING
#endif
#if defined(OUT_FOLDS_NOTHING)
#define OUT_INLINE inline
#else
#define OUT_INLINE [[gnu::always_inline]] inline
#endif
#define OUT_NOINLINE [[gnu::noinline]] inline

// ---------------------------------------------------------------------------------------------
// What both ways share: the parts of a number's field, and a string's length.

// The powers of ten a 64-bit number can reach, 10^0 to 10^19. An unsigned long long holds
// at least 64 bits on every platform; an unsigned long holds only 32 on some.
inline constexpr OutNumberType out_powers_of_ten[] = {1ULL,
                                                      10ULL,
                                                      100ULL,
                                                      1000ULL,
                                                      10000ULL,
                                                      100000ULL,
                                                      1000000ULL,
                                                      10000000ULL,
                                                      100000000ULL,
                                                      1000000000ULL,
                                                      10000000000ULL,
                                                      100000000000ULL,
                                                      1000000000000ULL,
                                                      10000000000000ULL,
                                                      100000000000000ULL,
                                                      1000000000000000ULL,
                                                      10000000000000000ULL,
                                                      100000000000000000ULL,
                                                      1000000000000000000ULL,
                                                      10000000000000000000ULL};

// The formatter's numbers have 64 bits, wherever a long long would have more.
static_assert(std::numeric_limits<OutNumberType>::digits == 64,
              "the formatter's tables hold the digits of 64-bit numbers");

// How many decimal digits a number has.
OUT_INLINE std::size_t out_decimal_digits(OutNumberType magnitude)
{
    std::size_t count = 1;
    while (count < 20 && magnitude >= out_powers_of_ten[count]) ++count;
    return count;
}

// How many hexadecimal digits a number has.
OUT_INLINE std::size_t out_hex_digits(OutNumberType magnitude)
{
    std::size_t count = 1;
    while (count < 2 * sizeof magnitude && (magnitude >> (4 * count)) != 0) ++count;
    return count;
}

// Whether a number has at most count digits in its base, count at least 1.
OUT_INLINE bool out_fits_digits(OutNumberType magnitude, std::size_t count, bool hex)
{
    if (hex) return count >= 16 || (magnitude >> (4 * count)) == 0;
    return count >= 20 || magnitude < out_powers_of_ten[count];
}

// Writes the last count digits of a number at to, two digits a step from the last one
// backwards, and answers the end of them. Each digit is stored once, straight where it
// belongs, so that no read of a just-written byte waits on it.
OUT_INLINE char* out_put_digits(char* to, std::size_t count, OutNumberType magnitude, bool hex,
                                bool upper)
{
    char* at = to + count;
    if (hex) {
        const char* const pairs = upper ? out_hex_pairs.upper : out_hex_pairs.lower;
        while (at - to >= 2) {
            at -= 2;
            std::memcpy(at, pairs + 2 * (magnitude & 0xFF), 2);
            magnitude >>= 8;
        }
        if (at != to) *--at = pairs[2 * (magnitude & 15) + 1];
        return to + count;
    }
    while (at - to >= 2) {
        at -= 2;
        std::memcpy(at, out_digit_pairs + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (at != to) *--at = static_cast<char>('0' + magnitude % 10);
    return to + count;
}

// Writes exactly count digits of a number that has no more, as out_put_digits does; two or
// three decimal digits, the report's usual fields, take one move of a pair for the last two
// and no division for them.
OUT_INLINE char* out_put_fitted_digits(char* to, std::size_t count, OutNumberType magnitude,
                                       bool hex, bool upper)
{
    if (hex || count > 3) return out_put_digits(to, count, magnitude, hex, upper);
    if (count == 3) {
        const OutNumberType hundreds = magnitude / 100;
        *to++ = static_cast<char>('0' + hundreds);
        magnitude -= 100 * hundreds;
        count = 2;
    }
    if (count == 2)
        std::memcpy(to, out_digit_pairs + 2 * magnitude, 2);
    else
        *to = static_cast<char>('0' + magnitude);
    return to + count;
}

// An integer conversion laid out as printf lays it out: blanks, sign, zeros, digits, blanks.
struct OutNumber {
    OutNumberType magnitude;  // the value without its sign
    char sign;                // '-', '+', ' ', or '\0' for none
    std::size_t digits;       // digits of the magnitude that are printed
    std::size_t zeros;        // zeros before them, for the precision or the '0' flag
    std::size_t left_pad;     // blanks before the sign, for the width
    std::size_t right_pad;    // blanks after the digits, for the width under '-'
};

// Takes back the argument's value as the conversion's type, and its sign.
OUT_INLINE void out_number_value(const OutPiece& piece, OutArg arg, OutNumber& number)
{
    const bool wide = (piece.flags & out_flag_long) != 0;
    const bool widest = (piece.flags & out_flag_long_long) != 0;
    number.sign = '\0';
    if (piece.kind == OutPieceKind::signed_dec) {
        const long long value = widest ? static_cast<long long>(arg.number)
                                : wide ? static_cast<long>(arg.number)
                                       : static_cast<int>(arg.number);
        // Negated in unsigned arithmetic, so that the most negative value needs no special case.
        number.magnitude = value < 0 ? 0ULL - static_cast<OutNumberType>(value)
                                     : static_cast<OutNumberType>(value);
        if (value < 0)
            number.sign = '-';
        else if ((piece.flags & out_flag_plus) != 0)
            number.sign = '+';
        else if ((piece.flags & out_flag_space) != 0)
            number.sign = ' ';
    } else {
        number.magnitude = widest ? arg.number
                           : wide ? static_cast<unsigned long>(arg.number)
                                  : static_cast<unsigned int>(arg.number);
    }
}

// Lays out an integer conversion whose value and sign are taken: how many digits, zeros and
// blanks, as printf counts them.
OUT_INLINE void out_number_layout(const OutPiece& piece, OutNumber& number)
{
    const bool hex = piece.kind == OutPieceKind::hex;
    number.digits = hex ? out_hex_digits(number.magnitude) : out_decimal_digits(number.magnitude);
    const std::size_t sign_count = number.sign != '\0' ? 1 : 0;
    number.zeros = 0;
    if (piece.precision != out_no_precision) {
        // A precision counts digits and turns the '0' flag off; precision 0 prints 0 as nothing.
        if (piece.precision == 0 && number.magnitude == 0) number.digits = 0;
        if (piece.precision > number.digits) number.zeros = piece.precision - number.digits;
    } else if ((piece.flags & (out_flag_zero | out_flag_left)) == out_flag_zero) {
        if (piece.width > sign_count + number.digits)
            number.zeros = piece.width - sign_count - number.digits;
    }
    const std::size_t length = sign_count + number.zeros + number.digits;
    const std::size_t pad = piece.width > length ? piece.width - length : 0;
    const bool left = (piece.flags & out_flag_left) != 0;
    number.left_pad = left ? 0 : pad;
    number.right_pad = left ? pad : 0;
}

// How many characters of a string a conversion prints. A precision cuts the string; a NUL
// before the cut ends it, and nothing past that NUL is read.
OUT_INLINE std::size_t out_string_length(const OutPiece& piece, const char* s)
{
    if (piece.precision == out_no_precision) return std::strlen(s);
    const void* const nul = std::memchr(s, '\0', piece.precision);
    return nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - s)
                          : piece.precision;
}

// How many characters of a text whose length is known a conversion prints.
OUT_INLINE std::size_t out_sized_length(const OutPiece& piece, const OutString& s)
{
    return piece.precision != out_no_precision && piece.precision < s.length ? piece.precision
                                                                             : s.length;
}

// ---------------------------------------------------------------------------------------------
// The long way: every character checked against the window, for any format and any window.

// Copies n characters whatever their number; a full window is spilled and refilled as often as
// the text needs.
OUT_NOINLINE void out_text_put_any(OutText& text, const char* from, std::size_t n)
{
    while (n > static_cast<std::size_t>(text.end - text.next)) {
        const std::size_t room = static_cast<std::size_t>(text.end - text.next);
        if (room > 0) std::memcpy(text.next, from, room);
        text.next += room;
        from += room;
        n -= room;
        if (text.spill == nullptr) {
            text.dropped += n;
            return;
        }
        text.spill(text);
    }
    if (n > 0) std::memcpy(text.next, from, n);
    text.next += n;
}

// Writes n copies of one character, in the same manner.
OUT_NOINLINE void out_text_fill(OutText& text, char c, std::size_t n)
{
    while (n > static_cast<std::size_t>(text.end - text.next)) {
        const std::size_t room = static_cast<std::size_t>(text.end - text.next);
        if (room > 0) std::memset(text.next, c, room);
        text.next += room;
        n -= room;
        if (text.spill == nullptr) {
            text.dropped += n;
            return;
        }
        text.spill(text);
    }
    if (n > 0) std::memset(text.next, c, n);
    text.next += n;
}

// Writes a field: blanks, sign, zeros, the body, blanks, each run through the routines above.
OUT_NOINLINE void out_text_field_any(OutText& text, std::size_t left_pad, char sign,
                                     std::size_t zeros, const char* body, std::size_t length,
                                     std::size_t right_pad)
{
    out_text_fill(text, ' ', left_pad);
    if (sign != '\0') out_text_put_any(text, &sign, 1);
    out_text_fill(text, '0', zeros);
    out_text_put_any(text, body, length);
    out_text_fill(text, ' ', right_pad);
}

// Writes one conversion of the long way, whose argument is of the given type.
OUT_NOINLINE void out_text_conversion_any(OutText& text, const OutPiece& piece, OutArg arg,
                                          OutArgType type)
{
    const bool left = (piece.flags & out_flag_left) != 0;
    if (piece.kind == OutPieceKind::string) {
        // A null pointer prints as "(null)", cut like any other string, not as a crash.
        const bool sized = type == OutArgType::sized_text;
        const char* s = sized ? arg.sized->text : arg.text;
        if (s == nullptr) s = "(null)";
        const std::size_t length =
            sized ? out_sized_length(piece, *arg.sized) : out_string_length(piece, s);
        const std::size_t pad = piece.width > length ? piece.width - length : 0;
        out_text_field_any(text, left ? 0 : pad, '\0', 0, s, length, left ? pad : 0);
        return;
    }
    if (piece.kind == OutPieceKind::character) {
        const char c = static_cast<char>(static_cast<unsigned char>(arg.number));
        const std::size_t pad = piece.width > 1 ? piece.width - 1U : 0;
        out_text_field_any(text, left ? 0 : pad, '\0', 0, &c, 1, left ? pad : 0);
        return;
    }
    OutNumber number{};
    out_number_value(piece, arg, number);
    out_number_layout(piece, number);
    char digits[24];
    const bool upper = (piece.flags & out_flag_upper) != 0;
    (void)out_put_digits(digits, number.digits, number.magnitude, piece.kind == OutPieceKind::hex,
                         upper);
    out_text_field_any(text, number.left_pad, number.sign, number.zeros, digits, number.digits,
                       number.right_pad);
}

// Writes a format the long way, from the piece that begins format on, reading its pieces
// again as it goes; answers the window as the text leaves it. The format has been checked when
// its call was compiled, so nothing here can fail.
OUT_NOINLINE OutText out_text_format_any(OutText text, const char* format, const OutArg* args,
                                         const OutArgType* types)
{
    std::size_t at = 0;
    while (format[at] != '\0') {
        OutRun run{};
        const bool escape = out_parse_run(format, at, run);
        out_text_put_any(text, format + run.start, run.length);
        if (escape || format[at] == '\0') continue;
        OutPiece piece{};
        ++at;
        (void)out_parse_conversion(format, at, piece);
        // The format was checked against its arguments when its call was compiled: every
        // conversion has its argument and the argument's type.
        // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage)
        out_text_conversion_any(text, piece, *args++, *types++);
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// The quick way: the caller has made sure of the room, and nothing is checked. Each routine
// writes at `at` and answers the end of what it wrote.

// Copies up to 16 characters in one or two fixed-size moves that may overlap, where a call to
// memcpy would cost more than the copy itself.
OUT_INLINE char* out_copy_short(char* to, const char* from, std::size_t n)
{
    if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n >= 2) {
        std::memcpy(to, from, 2);
        std::memcpy(to + n - 2, from + n - 2, 2);
    } else if (n == 1) {
        *to = *from;
    }
    return to + n;
}

// Copies n characters: short runs, the usual case, take the quick moves above.
OUT_INLINE char* out_copy(char* to, const char* from, std::size_t n)
{
    if (n <= 16) return out_copy_short(to, from, n);
    std::memcpy(to, from, n);
    return to + n;
}

// Sixteen blanks and sixteen zeros, laid down in one move under a short run.
inline constexpr char out_blanks[] = "                ";
inline constexpr char out_zeros[] = "0000000000000000";

// Writes n copies of c, whose sixteen copies lie at sixteen; a run of up to 16 takes one
// 16-character move, which may reach past the run into the slack.
OUT_INLINE char* out_run(char* at, const char* sixteen, char c, std::size_t n)
{
    if (n <= 16)
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): text, not a string
        std::memcpy(at, sixteen, 16);
    else
        std::memset(at, c, n);
    return at + n;
}

// Writes a text of length characters in the piece's width: blanks before it, or after it under
// the '-' flag.
OUT_INLINE char* out_put_field(char* at, const OutPiece& piece, const char* from,
                               std::size_t length)
{
    const bool left = (piece.flags & out_flag_left) != 0;
    const std::size_t pad = piece.width > length ? piece.width - length : 0;
    if (!left) at = out_run(at, out_blanks, ' ', pad);
    at = out_copy(at, from, length);
    if (left) at = out_run(at, out_blanks, ' ', pad);
    return at;
}

// Writes a label of at most out_string_allowance characters in the piece's width, as
// out_put_field does, its text copied in one move of the allowance.
OUT_INLINE char* out_put_label_field(char* at, const OutPiece& piece, const OutLabel& label)
{
    const bool left = (piece.flags & out_flag_left) != 0;
    const std::size_t pad = piece.width > label.length ? piece.width - label.length : 0;
    if (!left) at = out_run(at, out_blanks, ' ', pad);
    std::memcpy(at, label.text, out_string_allowance);
    at += label.length;
    if (left) at = out_run(at, out_blanks, ' ', pad);
    return at;
}

// Writes one integer conversion.
OUT_INLINE char* out_put_integer(char* at, const OutPiece& piece, OutArg arg)
{
    const bool hex = piece.kind == OutPieceKind::hex;
    const bool upper = (piece.flags & out_flag_upper) != 0;
    OutNumber number{};
    out_number_value(piece, arg, number);

    // A zero-padded field whose number fits it, the report's usual field (%02X, %03d, %+03d):
    // the sign, if any, then exactly the rest of the width in digits, with no count of the
    // digits and no run of zeros. Wider fields than a 64-bit number's digits take the general way.
    const bool zero_padded = (piece.flags & (out_flag_zero | out_flag_left)) == out_flag_zero &&
                             piece.precision == out_no_precision;
    if (zero_padded && piece.width >= 1 && piece.width <= (hex ? 16 : 20)) {
        if (number.sign == '\0' && out_fits_digits(number.magnitude, piece.width, hex))
            return out_put_fitted_digits(at, piece.width, number.magnitude, hex, upper);
        if (number.sign != '\0' && piece.width >= 2 &&
            out_fits_digits(number.magnitude, piece.width - 1U, hex)) {
            *at = number.sign;
            return out_put_fitted_digits(at + 1, piece.width - 1U, number.magnitude, hex, upper);
        }
    }

    out_number_layout(piece, number);
    at = out_run(at, out_blanks, ' ', number.left_pad);
    if (number.sign != '\0') *at++ = number.sign;
    at = out_run(at, out_zeros, '0', number.zeros);
    at = out_put_digits(at, number.digits, number.magnitude, hex, upper);
    return out_run(at, out_blanks, ' ', number.right_pad);
}

// Copies a piece's literal text: its first run, and the runs after each "%%", which are rare and
// most often empty.
OUT_INLINE char* out_put_literal(char* at, const char* format, const OutPiece& piece)
{
    static_assert(out_max_escapes == 2, "a copy for each run");
    at = out_copy(at, format + piece.text[0].start, piece.text[0].length);
    at = out_copy(at, format + piece.text[1].start, piece.text[1].length);
    return out_copy(at, format + piece.text[2].start, piece.text[2].length);
}

// Writes the piece of an integer argument: its literal text, then its conversion.
OUT_INLINE char* out_put_number_piece(char* at, const char* format, const OutPiece& piece,
                                      OutArg arg)
{
    at = out_put_literal(at, format, piece);
    if (piece.kind != OutPieceKind::character) return out_put_integer(at, piece, arg);
    const char c = static_cast<char>(static_cast<unsigned char>(arg.number));
    return out_put_field(at, piece, &c, 1);
}

// Writes the piece of a byte argument (signed char or unsigned char): its literal text, then
// its conversion. The report's usual fields of a byte, %+03d of a signed one and %02d or %03d of
// an unsigned one, are a move from a table of every byte's text, with no branch on the value;
// any other conversion goes as for any integer.
template <class Byte>
OUT_INLINE char* out_put_byte_piece(char* at, const char* format, const OutPiece& piece, Byte value)
{
    const bool plain = piece.precision == out_no_precision;
    const bool decimal =
        piece.kind == OutPieceKind::signed_dec || piece.kind == OutPieceKind::unsigned_dec;
    if constexpr (std::is_same_v<Byte, signed char>) {
        if (plain && piece.kind == OutPieceKind::signed_dec && piece.width == 3 &&
            piece.flags == (out_flag_plus | out_flag_zero)) {
            at = out_put_literal(at, format, piece);
            const auto byte = static_cast<unsigned char>(value);
            std::memcpy(at, out_signed_byte_texts.text + 4 * std::size_t{byte}, 4);
            return at + 3 + std::size_t{value >= 100 || value <= -100};
        }
    } else {
        if (plain && decimal && piece.flags == out_flag_zero && piece.width == 3) {
            at = out_put_literal(at, format, piece);
            std::memcpy(at, out_byte_texts.text + 4 * std::size_t{value}, 4);
            return at + 3;
        }
        if (plain && decimal && piece.flags == out_flag_zero && piece.width == 2) {
            at = out_put_literal(at, format, piece);
            // Below 100 the three-digit text without its leading zero.
            const std::size_t short_one = std::size_t{value < 100};
            std::memcpy(at, out_byte_texts.text + 4 * std::size_t{value} + short_one, 4);
            return at + 3 - short_one;
        }
    }
    return out_put_number_piece(at, format, piece, out_arg(value));
}

// Writes the piece of a string argument, its literal text and then length characters of the
// string, at `at`, which the caller has made sure has room for the rest of the format
// (piece.rest) and the slack. Answers false, having moved nothing, when the string is longer
// than its allowance and the room does not cover the excess.
OUT_INLINE bool out_put_text_piece(char*& at, const char* end, const char* format,
                                   const OutPiece& piece, const char* s, std::size_t length)
{
    const std::size_t allowance = out_larger(piece.width, out_string_allowance);
    if (piece.precision == out_no_precision && length > allowance &&
        static_cast<std::size_t>(end - at) < piece.rest + (length - allowance) + out_slack)
        return false;
    at = out_put_field(out_put_literal(at, format, piece), piece, s, length);
    return true;
}

// The argument at place among the call's arguments.
template <std::size_t place, class First, class... Rest>
OUT_INLINE const auto& out_nth(const First& first, const Rest&... rest)
{
    if constexpr (place == 0)
        return first;
    else
        return out_nth<place - 1>(rest...);
}

// Goes the long way from the piece of argument `place` on, whose text starts at rest: for a
// string that needs more room than the quick way set aside for it. The arguments are packed only
// here, off the quick way, which takes them as they come.
// The window goes by value, as everywhere here: a reference makes every call that could come
// here keep its window in memory on the quick way too.
template <class... Args>
// cppcheck-suppress passedByValue
OUT_NOINLINE OutText out_text_format_rest(OutText text, const char* rest, std::size_t place,
                                          const OutArgType* types, Args... args)
{
    const OutArg packed[] = {out_arg(args)..., OutArg{.number = 0}};
    return out_text_format_any(text, rest, packed + place, types + place);
}

// Writes the piece of argument `place` into the window and answers true; or, when its string
// needs more room than the window has, hands this piece and the rest to the long way and answers
// false. The argument's type tells which conversions the piece can hold, so that only their
// code is made.
template <std::size_t place, class... Args>
OUT_INLINE bool out_put_step(OutText& text, const OutFormat<Args...>& format, const Args&... args)
{
    const OutPiece& piece = format.pieces[place];
    const auto& value = out_nth<place>(args...);
    using T = std::remove_cvref_t<decltype(value)>;
    if constexpr (std::is_pointer_v<T> || std::is_same_v<T, OutString> ||
                  std::is_same_v<T, OutLabel>) {
        const char* s = nullptr;
        std::size_t length = 0;
        if constexpr (std::is_pointer_v<T>) {
            // A null pointer prints as "(null)", cut like any other string, not as a crash.
            s = value != nullptr ? value : "(null)";
            length = out_string_length(piece, s);
        } else {
            // A label within its allowance, and within the precision that cuts it: one move.
            if constexpr (std::is_same_v<T, OutLabel>) {
                if (value.length <= out_string_allowance &&
                    (piece.precision == out_no_precision || value.length <= piece.precision)) {
                    text.next = out_put_label_field(out_put_literal(text.next, format.text, piece),
                                                    piece, value);
                    return true;
                }
            }
            s = value.text;
            length = out_sized_length(piece, value);
        }
        if (!out_put_text_piece(text.next, text.end, format.text, piece, s, length)) {
            text = out_text_format_rest(text, format.text + piece.text[0].start, place,
                                        OutFormat<Args...>::arg_types, args...);
            return false;
        }
    } else if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>) {
        text.next = out_put_byte_piece(text.next, format.text, piece, value);
    } else {
        text.next = out_put_number_piece(text.next, format.text, piece, out_arg(value));
    }
    return true;
}

// Writes the pieces in order, one step for each argument, then the text after the last
// conversion; a step that went the long way has written all the rest.
template <class... Args, std::size_t... place>
OUT_INLINE OutText out_put_pieces(OutText text, const OutFormat<Args...>& format,
                                  std::index_sequence<place...> /*places*/, const Args&... args)
{
    const bool done = (... || !out_put_step<place>(text, format, args...));
    if (!done) text.next = out_put_literal(text.next, format.text, format.pieces[sizeof...(Args)]);
    return text;
}

// Writes a parsed format with its arguments the quick way, into a window that the caller has
// made sure has room for format.room characters and the slack; answers the window as the text
// leaves it.
template <class... Args>
OUT_INLINE OutText out_put_format(const OutText& text, const OutFormat<Args...>& format,
                                  const Args&... args)
{
    return out_put_pieces(text, format, std::index_sequence_for<Args...>{}, args...);
}

// Writes a parsed format with its arguments, the quick way when the window has the room for its
// longest text, otherwise the long way.
template <class... Args>
OUT_INLINE OutText out_text_format(OutText text, const OutFormat<Args...>& format,
                                   const Args&... args)
{
    if (static_cast<std::size_t>(text.end - text.next) < format.room + out_slack) {
        const OutArg packed[] = {out_arg(args)..., OutArg{.number = 0}};
        return out_text_format_any(text, format.text, packed, format.arg_types);
    }
    return out_put_format(text, format, args...);
}

// A label's buffer is too small for the quick way's room; format_into builds the text of a
// buffer this size or smaller in a scratch buffer of its own, on the stack, and copies it over.
inline constexpr std::size_t out_scratch_size = 256;

// Builds text in a buffer of the caller's, such as a label routine's static buffer, through a
// format checked while the call is compiled. snprintf's contract: at most size - 1 characters
// and a NUL (nothing when size is 0); answers the length of the whole text.
template <class... Args>
OUT_INLINE std::size_t format_into(char* buffer, std::size_t size,
                                   const OutFormat<std::type_identity_t<Args>...>& format,
                                   Args... args)
{
    char scratch[out_scratch_size];
    // A buffer with room for the format's longest text and the slack, or larger than the
    // scratch, takes the text itself; the scratch holds whatever a smaller one can keep.
    const bool direct = size > sizeof scratch || size > format.room + out_slack;
    char* const begin = direct ? buffer : scratch;
    char* const end = direct ? buffer + size - 1 : scratch + sizeof scratch;
    const OutText text = out_text_format(OutText{begin, end, 0, nullptr}, format, args...);
    const std::size_t length = static_cast<std::size_t>(text.next - begin) + text.dropped;
    if (size == 0) return length;
    const std::size_t kept = length < size - 1 ? length : size - 1;
    // The scratch holds the text just made through the window; cppcheck does not follow it there.
    // cppcheck-suppress uninitvar
    if (!direct) std::memcpy(buffer, scratch, kept);
    buffer[kept] = '\0';
    return length;
}

}  // namespace pcgdump
