// The report's formatter: printf-style formats, parsed while the program is compiled into a
// short list of pieces (a run of literal text, then one conversion), each conversion checked
// there against the type of its argument. At run time the pieces are only interpreted: literal
// runs copied, numbers converted by hand, strings padded. The interpreter is inlined into each
// call, where the compiler knows every piece and keeps only the code that piece needs. The text
// comes out exactly as the C library's printf makes it.
//
// A format holds literal text, at most two "%%", and conversions of the form
//     % [flags] [width] [.precision] [l] conversion
// with widths and precisions below 65535, and these conversions and argument types:
//     d, i         int, and the narrower integer types that promote to it (not bool)
//     u, x, X      unsigned int, unsigned short, unsigned char, and char
//     ld           long
//     lu, lx, lX   unsigned long
//     c            int, char, signed char, unsigned char
//     s            char* or const char*; a null pointer prints as "(null)"
// The flags are '-' (pad on the right; overrides '0'), '0' (pad numbers with zeros; turned off
// by a precision; not on c or s), and on d, i and s also '+' and ' ' (which do nothing on s).
// Anything else, such as '#', '*', a length other than l, or an argument whose type does not
// fit its conversion, is rejected when the call is compiled.
//
// A format should reach out_printf or format_into straight from its literal. A routine that
// hands one on should take it as a const OutFormat<...>& and be OUT_INLINE itself; otherwise the
// text is still right, but the compiler no longer sees the pieces and makes large, slow code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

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
inline constexpr std::uint8_t out_flag_left = 1;    // '-': pad on the right
inline constexpr std::uint8_t out_flag_plus = 2;    // '+': a sign on every signed number
inline constexpr std::uint8_t out_flag_space = 4;   // ' ': a blank before a non-negative number
inline constexpr std::uint8_t out_flag_zero = 8;    // '0': pad numbers with leading zeros
inline constexpr std::uint8_t out_flag_upper = 16;  // X: upper-case hexadecimal digits
inline constexpr std::uint8_t out_flag_long = 32;   // l: the argument is a long

// Precision of a conversion that has none.
inline constexpr std::uint16_t out_no_precision = 0xFFFF;

// The most "%%" escapes one format may hold; each ends a piece, and every piece is room that
// each call fills.
inline constexpr std::size_t out_max_escapes = 2;

// One step of a parsed format: a run of literal text, then one conversion or none.
struct OutPiece {
    std::uint16_t start = 0;                     // offset of the literal text in the format
    std::uint16_t length = 0;                    // its character count, often 0
    OutPieceKind kind = OutPieceKind::none;      // the conversion after the text
    std::uint8_t flags = 0;                      // out_flag_* bits
    std::uint16_t width = 0;                     // minimum field width, 0 for none
    std::uint16_t precision = out_no_precision;  // digits or characters, or none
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
    text,  // char* or const char*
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
    else if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, const char*>)
        return OutArgType::text;
    else
        return OutArgType::other;
}

// Whether a conversion takes an argument of this type; the rules of printf's promotions.
consteval bool out_conversion_takes(const OutPiece& piece, OutArgType type)
{
    const bool wide = (piece.flags & out_flag_long) != 0;
    switch (piece.kind) {
    case OutPieceKind::signed_dec:
        if (wide) return type == OutArgType::signed_long;
        return type == OutArgType::plain_char || type == OutArgType::signed_char ||
               type == OutArgType::unsigned_char || type == OutArgType::signed_short ||
               type == OutArgType::unsigned_short || type == OutArgType::signed_int;
    case OutPieceKind::unsigned_dec:
    case OutPieceKind::hex:
        if (wide) return type == OutArgType::unsigned_long;
        return type == OutArgType::plain_char || type == OutArgType::unsigned_char ||
               type == OutArgType::unsigned_short || type == OutArgType::unsigned_int;
    case OutPieceKind::character:
        return type == OutArgType::plain_char || type == OutArgType::signed_char ||
               type == OutArgType::unsigned_char || type == OutArgType::signed_int;
    case OutPieceKind::string: return type == OutArgType::text;
    case OutPieceKind::none: break;
    }
    return false;
}

// Reads a run of decimal digits at text[at], for a width or a precision; answers false when
// the number does not fit its 16 bits.
consteval bool out_parse_number(const char* text, std::size_t& at, std::uint16_t& value)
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
consteval OutFormatFault out_parse_conversion(const char* text, std::size_t& at, OutPiece& piece)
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
    if (text[at] == 'l') {
        piece.flags |= out_flag_long;
        ++at;
    }
    const bool wide = (piece.flags & out_flag_long) != 0;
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

// Splits a format into pieces and checks each conversion against the type of its argument.
// Answers the first fault found, or none; pieces and count hold the result. One pass over
// printf's grammar, branchy by nature; it runs only while the program is compiled.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
consteval OutFormatFault out_parse_format(const char* text, const OutArgType* types,
                                          std::size_t type_count, OutPiece* pieces,
                                          std::size_t capacity, std::size_t& count)
{
    std::size_t escapes = 0;
    std::size_t args = 0;
    std::size_t start = 0;  // where the literal text of the next piece begins
    std::size_t at = 0;
    count = 0;
    while (text[at] != '\0') {
        if (at >= out_no_precision) return OutFormatFault::too_long;
        if (text[at] != '%') {
            ++at;
            continue;
        }
        OutPiece piece{};
        piece.start = static_cast<std::uint16_t>(start);
        if (text[at + 1] == '%') {
            // "%%": the text so far and one '%' make a piece of their own.
            if (++escapes > out_max_escapes) return OutFormatFault::too_many_escapes;
            piece.length = static_cast<std::uint16_t>(at + 1 - start);
            at += 2;
        } else {
            piece.length = static_cast<std::uint16_t>(at - start);
            ++at;
            const OutFormatFault fault = out_parse_conversion(text, at, piece);
            if (fault != OutFormatFault::none) return fault;
            if (args == type_count) return OutFormatFault::too_few_arguments;
            if (!out_conversion_takes(piece, types[args]))
                return OutFormatFault::argument_type_mismatch;
            ++args;
        }
        if (count == capacity) return OutFormatFault::too_many_escapes;
        pieces[count++] = piece;
        start = at;
    }
    if (at >= out_no_precision) return OutFormatFault::too_long;
    if (args != type_count) return OutFormatFault::too_many_arguments;
    if (at > start) {
        // The text after the last conversion.
        if (count == capacity) return OutFormatFault::too_many_escapes;
        OutPiece& piece = pieces[count++];
        piece = OutPiece{};
        piece.start = static_cast<std::uint16_t>(start);
        piece.length = static_cast<std::uint16_t>(at - start);
    }
    return OutFormatFault::none;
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
// manner of std::format_string; it holds the literal and its parsed pieces.
template <class... Args>
struct OutFormat {
    // One piece per conversion, one for the text after the last, one per "%%".
    static constexpr std::size_t capacity = sizeof...(Args) + 1 + out_max_escapes;

    const char* text;  // the literal itself, where the pieces' text lies
    std::size_t count = 0;
    OutPiece pieces[capacity] = {};

    // Implicit on purpose: a call passes its format as a plain string literal.
    template <std::size_t N>
    // cppcheck-suppress noExplicitConstructor
    consteval OutFormat(const char (&literal)[N]) : text(literal)
    {
        constexpr OutArgType types[] = {out_arg_type<Args>()..., OutArgType::other};
        switch (out_parse_format(literal, types, sizeof...(Args), pieces, capacity, count)) {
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
    }
};

// Whether a format may be used with arguments of these types: the check the compiler makes
// on every call, answered as a value so that it can be shown with static_assert.
template <class... Args>
consteval bool out_format_valid(const char* text)
{
    constexpr OutArgType types[] = {out_arg_type<Args>()..., OutArgType::other};
    OutPiece pieces[OutFormat<Args...>::capacity] = {};
    std::size_t count = 0;
    return out_parse_format(text, types, sizeof...(Args), pieces, OutFormat<Args...>::capacity,
                            count) == OutFormatFault::none;
}

// One argument at run time. Integers hold their value converted to unsigned long (negative
// numbers wrap), from which each conversion takes back the type printf would read.
union OutArg {
    unsigned long number;
    const char* text;
};

// Packs one argument; the format has already checked that its type is one a conversion takes.
template <class T>
constexpr OutArg out_arg(T value)
{
    if constexpr (std::is_integral_v<T>)
        return OutArg{.number = static_cast<unsigned long>(value)};
    else if constexpr (std::is_same_v<T, char*> || std::is_same_v<T, const char*>)
        return OutArg{.text = value};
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

// The routines below run for every call. The short ones are inlined into each call together
// with the parsed format, so that the compiler, which knows every piece there, keeps only the
// code each piece needs. Strings and the rare cases (a field that does not fit the window, a
// long run) go to the few routines that are not inlined.
//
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

// Writes a field the long way: blanks, sign, zeros, the body, blanks, each run through the
// routines above. For fields that are long or do not fit the window.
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

// Copies up to 16 characters in one or two fixed-size moves that may overlap, where a call to
// memcpy would cost more than the copy itself; answers the end of the copy.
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

// Copies n characters; short runs that fit, the usual case, take the quick way.
OUT_INLINE void out_text_put(OutText& text, const char* from, std::size_t n)
{
    if (n <= 16 && n <= static_cast<std::size_t>(text.end - text.next))
        text.next = out_copy_short(text.next, from, n);
    else
        out_text_put_any(text, from, n);
}

// Sixteen blanks and sixteen zeros, laid down in one move under a short field.
inline constexpr char out_blanks[] = "                ";
inline constexpr char out_zeros[] = "0000000000000000";

// A short field has runs (blanks, zeros, text) of at most 16 characters. It is written in place
// when the window has this much room, since its moves of 16 reach up to 33 characters past
// its start: 16 blanks, a sign, then 16 zeros.
inline constexpr std::size_t out_short_field_room = 48;

// Writes a text of length characters in the piece's width: blanks before it, or after it under
// the '-' flag.
OUT_INLINE void out_text_field(OutText& text, const OutPiece& piece, const char* from,
                               std::size_t length)
{
    const bool left = (piece.flags & out_flag_left) != 0;
    const std::size_t pad = piece.width > length ? piece.width - length : 0;
    if (length > 16 || pad > 16 ||
        static_cast<std::size_t>(text.end - text.next) < out_short_field_room) {
        out_text_field_any(text, left ? 0 : pad, '\0', 0, from, length, left ? pad : 0);
        return;
    }
    // A short field with room to spare: each run laid down in one or two fixed-size moves,
    // which may reach past the field into room that later text takes.
    char* at = text.next;
    if (!left) {
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): text, not a string
        std::memcpy(at, out_blanks, 16);
        at += pad;
    }
    at = out_copy_short(at, from, length);
    if (left) {
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): text, not a string
        std::memcpy(at, out_blanks, 16);
        at += pad;
    }
    text.next = at;
}

// Writes one string conversion. Not inlined: the length is known only at run time, and an
// inlined copy would let the compiler second-guess every read of the caller's arrays. The
// piece comes by value, so that the format it belongs to stays out of the compiler's doubts.
OUT_NOINLINE void out_text_string(OutText& text, OutPiece piece, const char* s)
{
    // A null pointer prints as "(null)", cut like any other string, not as a crash.
    if (s == nullptr) s = "(null)";
    std::size_t length = 0;
    if (piece.precision == out_no_precision) {
        length = std::strlen(s);
    } else {
        // A precision cuts the string; a NUL before the cut ends it, and nothing past that NUL
        // is read.
        while (length < piece.precision && s[length] != '\0') ++length;
    }
    out_text_field(text, piece, s, length);
}

// Two decimal digits of every number below 100, for converting two digits a step.
inline constexpr char out_digit_pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// How many decimal digits a number has.
OUT_INLINE std::size_t out_decimal_digits(unsigned long magnitude)
{
    std::size_t count = 1;
    for (unsigned long power = 10; count < 20 && magnitude >= power; power *= 10) ++count;
    return count;
}

// How many hexadecimal digits a number has.
OUT_INLINE std::size_t out_hex_digits(unsigned long magnitude)
{
    std::size_t count = 1;
    while (count < 2 * sizeof magnitude && (magnitude >> (4 * count)) != 0) ++count;
    return count;
}

// Writes the last count digits of a number at to, from the last one backwards. Each digit is
// stored once, straight where it belongs, so that no read of a just-written byte waits on it.
OUT_INLINE void out_put_digits(char* to, std::size_t count, unsigned long magnitude, bool hex,
                               bool upper)
{
    char* at = to + count;
    if (hex) {
        const char* const digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        while (at != to) {
            *--at = digits[magnitude & 15];
            magnitude >>= 4;
        }
        return;
    }
    while (at - to >= 2) {
        at -= 2;
        std::memcpy(at, out_digit_pairs + 2 * (magnitude % 100), 2);
        magnitude /= 100;
    }
    if (at != to) *--at = static_cast<char>('0' + magnitude % 10);
}

// Writes one integer conversion: sign, zeros for the precision or the '0' flag, digits, and
// blanks for the width, as printf does; one function, so that each call site folds it whole.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
OUT_INLINE void out_text_integer(OutText& text, const OutPiece& piece, OutArg arg)
{
    const bool wide = (piece.flags & out_flag_long) != 0;
    const bool hex = piece.kind == OutPieceKind::hex;
    const bool left = (piece.flags & out_flag_left) != 0;
    const bool upper = (piece.flags & out_flag_upper) != 0;
    unsigned long magnitude = 0;
    char sign = '\0';
    if (piece.kind == OutPieceKind::signed_dec) {
        const long value = wide ? static_cast<long>(arg.number) : static_cast<int>(arg.number);
        // Negated in unsigned arithmetic, so that the most negative value needs no special case.
        magnitude =
            value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
        if (value < 0)
            sign = '-';
        else if ((piece.flags & out_flag_plus) != 0)
            sign = '+';
        else if ((piece.flags & out_flag_space) != 0)
            sign = ' ';
    } else {
        magnitude = wide ? arg.number : static_cast<unsigned int>(arg.number);
    }

    std::size_t digit_count = hex ? out_hex_digits(magnitude) : out_decimal_digits(magnitude);
    const std::size_t sign_count = sign != '\0' ? 1 : 0;
    std::size_t zeros = 0;
    if (piece.precision != out_no_precision) {
        // A precision counts digits and turns the '0' flag off; precision 0 prints 0 as nothing.
        if (piece.precision == 0 && magnitude == 0) digit_count = 0;
        if (piece.precision > digit_count) zeros = piece.precision - digit_count;
    } else if ((piece.flags & (out_flag_zero | out_flag_left)) == out_flag_zero) {
        if (piece.width > sign_count + digit_count) zeros = piece.width - sign_count - digit_count;
    }
    const std::size_t length = sign_count + zeros + digit_count;
    const std::size_t pad = piece.width > length ? piece.width - length : 0;

    if (length > 16 || pad > 16 ||
        static_cast<std::size_t>(text.end - text.next) < out_short_field_room) {
        char digits[24];
        out_put_digits(digits, digit_count, magnitude, hex, upper);
        out_text_field_any(text, left ? 0 : pad, sign, zeros, digits, digit_count, left ? pad : 0);
        return;
    }
    // A short field with room to spare, as in out_text_field: blanks, sign, zeros and digits
    // each laid down in place, the runs of blanks and zeros in one move.
    char* at = text.next;
    if (!left) {
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): text, not a string
        std::memcpy(at, out_blanks, 16);
        at += pad;
    }
    if (sign_count != 0) *at++ = sign;
    if (zeros > 0) {
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): text, not a string
        std::memcpy(at, out_zeros, 16);
        at += zeros;
    }
    out_put_digits(at, digit_count, magnitude, hex, upper);
    at += digit_count;
    if (left) {
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): text, not a string
        std::memcpy(at, out_blanks, 16);
        at += pad;
    }
    text.next = at;
}

// Writes one piece: its literal text, then its conversion of the next argument.
OUT_INLINE void out_text_piece(OutText& text, const char* format, const OutPiece& piece,
                               const OutArg*& args)
{
    if (piece.length != 0) out_text_put(text, format + piece.start, piece.length);
    switch (piece.kind) {
    case OutPieceKind::none: break;
    case OutPieceKind::signed_dec:
    case OutPieceKind::unsigned_dec:
    case OutPieceKind::hex: out_text_integer(text, piece, *args++); break;
    case OutPieceKind::character: {
        const char c = static_cast<char>(static_cast<unsigned char>((*args++).number));
        out_text_field(text, piece, &c, 1);
        break;
    }
    case OutPieceKind::string: out_text_string(text, piece, (*args++).text); break;
    }
}

// Writes the pieces in order, one step per place in the format, so that each step sees a
// known piece; the places past the format's count do nothing.
template <class Format, std::size_t... place>
OUT_INLINE void out_text_pieces(OutText& text, const Format& format, const OutArg* args,
                                std::index_sequence<place...> /*places*/)
{
    ((place < format.count ? out_text_piece(text, format.text, format.pieces[place], args)
                           : void()),
     ...);
}

// Writes a parsed format with its arguments.
template <class... Args>
OUT_INLINE void out_text_format(OutText& text, const OutFormat<Args...>& format, const OutArg* args)
{
    out_text_pieces(text, format, args, std::make_index_sequence<OutFormat<Args...>::capacity>{});
}

// Builds text in a buffer of the caller's, such as a label routine's static buffer, through a
// format checked while the call is compiled. snprintf's contract: at most size - 1 characters
// and a NUL (nothing when size is 0); answers the length of the whole text.
template <class... Args>
OUT_INLINE std::size_t format_into(char* buffer, std::size_t size,
                                   const OutFormat<std::type_identity_t<Args>...>& format,
                                   Args... args)
{
    const OutArg packed[] = {out_arg(args)..., OutArg{.number = 0}};
    char nowhere = '\0';
    char* const begin = size > 0 ? buffer : &nowhere;
    OutText text{begin, size > 0 ? buffer + size - 1 : &nowhere, 0, nullptr};
    out_text_format(text, format, packed);
    if (size > 0) *text.next = '\0';
    return static_cast<std::size_t>(text.next - begin) + text.dropped;
}
