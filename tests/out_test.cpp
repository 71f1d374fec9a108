// The output layer: the formatter against the C library's snprintf, the formats that the
// compiler must reject, and the buffer in front of standard output.
#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output/out.h"
#include "output/out_direct.h"
#include "tests/pcg_image.h"
#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

// ---------------------------------------------------------------------------------------------
// What the compiler accepts and rejects.

static_assert(out_format_valid<int>("%d"));
static_assert(out_format_valid<int>("%i"));
static_assert(out_format_valid<char>("%d"));
static_assert(out_format_valid<signed char>("%+03d"));
static_assert(out_format_valid<unsigned char>("%02d"));
static_assert(out_format_valid<short>("%03d"));
static_assert(out_format_valid<unsigned short>("%03d"));
static_assert(out_format_valid<int>("%-04d"));
static_assert(out_format_valid<unsigned int>("%u"));
static_assert(out_format_valid<unsigned char>("%02X "));
static_assert(out_format_valid<char>(" %02X"));
static_assert(out_format_valid<unsigned short>("%x"));
static_assert(out_format_valid<long>("%ld"));
static_assert(out_format_valid<unsigned long>("%lu"));
static_assert(out_format_valid<unsigned long>("%04lX:"));
static_assert(out_format_valid<long long>("%lld"));
static_assert(out_format_valid<unsigned long long, unsigned long long>("%llu %llx"));
static_assert(out_format_valid<unsigned long long>("%016llX"));
static_assert(out_format_valid<int>("%c"));
static_assert(out_format_valid<char>("AT:%c"));
static_assert(out_format_valid<const char*>("%s"));
static_assert(out_format_valid<char*>("%+3s"));
static_assert(out_format_valid<const char*>("%10.10s"));
static_assert(out_format_valid<>("no conversion at all\n"));
static_assert(out_format_valid<>("100%%"));
static_assert(out_format_valid<int>("%d%%%%"));
static_assert(out_format_valid<int>("%%%d%%"));
static_assert(out_format_valid<>(""));
static_assert(out_format_valid<OutString>("%s"));
static_assert(out_format_valid<OutString, OutString>("%-3s %10.10s"));

// Argument types that do not fit their conversion.
static_assert(!out_format_valid<bool>("%d"));
static_assert(!out_format_valid<unsigned int>("%d"));
static_assert(!out_format_valid<long>("%d"));
static_assert(!out_format_valid<long long>("%d"));
static_assert(!out_format_valid<double>("%d"));
static_assert(!out_format_valid<const char*>("%d"));
static_assert(!out_format_valid<int>("%u"));
static_assert(!out_format_valid<int>("%02X"));
static_assert(!out_format_valid<short>("%x"));
static_assert(!out_format_valid<int>("%ld"));
static_assert(!out_format_valid<unsigned long>("%ld"));
static_assert(!out_format_valid<long>("%lX"));
static_assert(!out_format_valid<unsigned int>("%lu"));
// A long long is not a long, even where both have 64 bits.
static_assert(!out_format_valid<long>("%lld"));
static_assert(!out_format_valid<long long>("%ld"));
static_assert(!out_format_valid<unsigned long>("%llu"));
static_assert(!out_format_valid<unsigned long long>("%lx"));
static_assert(!out_format_valid<long long>("%llu"));
static_assert(!out_format_valid<long>("%c"));
static_assert(!out_format_valid<int>("%s"));
static_assert(!out_format_valid<std::nullptr_t>("%s"));
static_assert(!out_format_valid<const unsigned char*>("%s"));
static_assert(!out_format_valid<OutString>("%d"));
static_assert(!out_format_valid<OutString>("%c"));
// Missing and extra arguments.
static_assert(!out_format_valid<>("%d"));
static_assert(!out_format_valid<int>("%d %d"));
static_assert(!out_format_valid<int, int>("%d"));
static_assert(!out_format_valid<int>("no conversion"));
// Conversions, flags and lengths the formatter does not carry.
static_assert(!out_format_valid<int>("%#x"));
static_assert(!out_format_valid<int>("%*d"));
static_assert(!out_format_valid<int>("%.*d"));
static_assert(!out_format_valid<short>("%hd"));
static_assert(!out_format_valid<long long>("%llld"));
static_assert(!out_format_valid<long long>("%Ld"));
static_assert(!out_format_valid<double>("%f"));
static_assert(!out_format_valid<void*>("%p"));
static_assert(!out_format_valid<>("%"));
static_assert(!out_format_valid<>("50% off"));
static_assert(!out_format_valid<>("%5%"));
static_assert(!out_format_valid<unsigned int>("%+u"));
static_assert(!out_format_valid<unsigned int>("% x"));
static_assert(!out_format_valid<const char*>("%05s"));
static_assert(!out_format_valid<const char*>("%ls"));
static_assert(!out_format_valid<int>("%05c"));
static_assert(!out_format_valid<int>("%.2c"));
static_assert(!out_format_valid<int>("%99999d"));
// Room for two "%%" escapes, not three.
static_assert(!out_format_valid<>("%%%%%%"));
static_assert(!out_format_valid<int>("%% %d %% %%"));

// ---------------------------------------------------------------------------------------------
// The formatter against snprintf.

// What std::snprintf makes of a format and its arguments, NULs included. The format reaches
// snprintf as a variable, so the compiler's format check does not run on it: that check flags
// the '+' flag on %s and the '0' flag beside '-', both of which the C library ignores as the
// report expects. A format without conversions gets one ignored argument, so that snprintf is
// never handed a variable format alone.
template <class... Args>
std::string c_library_text(const char* format, Args... args)
{
    char buffer[2048];
    int length = 0;
    if constexpr (sizeof...(Args) == 0) {
        length = std::snprintf(buffer, sizeof buffer, format, 0);
    } else {
        length = std::snprintf(buffer, sizeof buffer, format, args...);
    }
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        ADD_FAILURE() << "snprintf failed or overflowed on \"" << format << '"';
        return "";
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

// Expects the text and length that format_into made in a buffer of this size to be what
// snprintf makes.
void expect_text(const char* format, const std::string& want, const char* buffer, std::size_t size,
                 std::size_t length)
{
    EXPECT_EQ(length, want.size()) << '"' << format << "\" in " << size;
    EXPECT_EQ(std::string(buffer, std::min(length, size - 1)), want)
        << '"' << format << "\" in " << size;
}

// A format literal carried as a template argument, so that each format checked below gets a
// small function of its own in which the format is known, as it is at a real call.
template <std::size_t N>
struct Literal {
    char text[N]{};
    // cppcheck-suppress noExplicitConstructor ; a template argument written as a plain literal
    consteval Literal(const char (&literal)[N]) { std::copy_n(literal, N, text); }
};

// Formats the arguments through format_into and through std::snprintf with the same literal,
// and expects the same bytes and the same answered length: once in a roomy buffer, where the
// fields take the quick way, and once in a buffer cut to the text, where those near its end
// take the long way.
template <Literal format, class... Args>
[[gnu::noinline]] void expect_like_snprintf(Args... args)
{
    const std::string want = c_library_text(format.text, args...);
    char buffer[2048];
    for (const std::size_t size : {sizeof buffer, want.size() + 1}) {
        const std::size_t length = format_into(buffer, size, format.text, args...);
        expect_text(format.text, want, buffer, size, length);
    }
}

// Our text for one format, for comparison with text typed by hand.
template <Literal format, class... Args>
[[gnu::noinline]] std::string text(Args... args)
{
    char buffer[256];
    const std::size_t length = format_into(buffer, sizeof buffer, format.text, args...);
    return std::string(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
}

const int int_values[] = {0,         -1,     1,     5,       -5,      9,          -9,
                          10,        -10,    99,    -99,     100,     -100,       127,
                          -128,      128,    255,   256,     999,     1000,       INT16_MIN,
                          INT16_MAX, -32769, 65535, INT_MIN, INT_MAX, INT_MIN + 1};
constexpr std::size_t int_count = std::size(int_values);

// Lengths 0 to 14 and 20, around every width the report's formats use (3, 4, 5, 9, 10, 13).
const char* const string_values[] = {"",
                                     "A",
                                     "ON",
                                     "OFF",
                                     "SYNC",
                                     "C#-1x",
                                     "Pan=R7",
                                     "Seven..",
                                     "Eight...",
                                     "Nine.....",
                                     "A.Piano 1!",
                                     "Eleven.....",
                                     "Twelve......",
                                     "Thirteen.....",
                                     "Fourteen......",
                                     "Twenty chars........"};
constexpr std::size_t string_count = std::size(string_values);

const char char_values[] = {' ', '0', '?', '~', '-', 'A'};
constexpr std::size_t char_count = std::size(char_values);

const unsigned int hex_values[] = {0,    1,    9,    10,    15,     16,         0x7F,
                                   0x80, 0xAB, 0xFF, 0x100, 0xFFFF, 0x12345678, UINT_MAX};
constexpr std::size_t hex_count = std::size(hex_values);

// Values of an unsigned long, which has 32 bits on some platforms and 64 on others: the first
// beyond 32 bits where it has more.
const unsigned long long_hex_values[] = {
    0,
    9,
    0xFF,
    0xFFF,
    0xFFFF,
    0x10000,
    0x12345,
    0xFFFFFFFF,
    ULONG_MAX,
    ULONG_MAX / 2,
    static_cast<unsigned long>(ULONG_MAX > 0xFFFFFFFF ? 0x100000000ULL : 0x80000000ULL)};

// The values of one row of the tables: argument j takes value row + j of its table, round the
// table, so that over all rows each argument takes every value of its table.
struct Row {
    std::size_t row;
    int i(std::size_t j) const { return int_values[(row + j) % int_count]; }
    const char* s(std::size_t j) const { return string_values[(row + j) % string_count]; }
    char c(std::size_t j) const { return char_values[(row + j) % char_count]; }
    unsigned int x(std::size_t j) const { return hex_values[(row + j) % hex_count]; }
};

// Runs a group of formats once for each row.
template <class Group>
void for_each_row(Group group)
{
    for (std::size_t row = 0; row < int_count; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        group(Row{row});
    }
}

// Every format of the report and of the label routines against snprintf, over every row, in
// groups. The title, the names listing and the drum-kit headings.
TEST(OutFormat, TitleAndProgramNameFormatsMatchSnprintf)
{
    for_each_row([](const Row& r) {
        expect_like_snprintf<"\nKORG PCG file %s\n\n">(r.s(0));
        expect_like_snprintf<"%d PROGRAM NAMES: \n">(r.i(0));
        expect_like_snprintf<"  %4s  %10s">(r.s(0), r.s(1));
        expect_like_snprintf<"\n">();
        expect_like_snprintf<"%d DRUM KITS of %d drums: \n">(r.i(0), r.i(1));
        expect_like_snprintf<"DRUMKIT Dr%d\n">(r.i(0));
        expect_like_snprintf<"#%02d  ">(r.i(0));
        expect_like_snprintf<"---">();
        expect_like_snprintf<"%03d">(r.i(0));
    });
}

// The drum entry line and its bytes.
TEST(OutFormat, DrumEntryFormatsMatchSnprintf)
{
    for_each_row([](const Row& r) {
        expect_like_snprintf<"   %-3s  %-04d L%+03d D%+03d %+3s Pan=%-3s %s | ">(
            r.s(0), r.i(1), r.i(2), r.i(3), r.s(4), r.s(5), r.s(6));
        expect_like_snprintf<"%02X ">(r.x(0));
    });
}

// The program heading, the oscillator and the filter blocks.
TEST(OutFormat, OscillatorAndFilterFormatsMatchSnprintf)
{
    for_each_row([](const Row& r) {
        expect_like_snprintf<"%d PROGRAM DATA: \n">(r.i(0));
        expect_like_snprintf<"\nPROG %10.10s %s %s\n">(r.s(0), r.s(1), r.s(2));
        expect_like_snprintf<"%s %s  Hold %s  %sphonic\n">(r.s(0), r.s(1), r.s(2), r.s(3));
        expect_like_snprintf<"%03d: %10s L%02d %2d' PEG%+03d Pan=%s\n">(r.i(0), r.s(1), r.i(2),
                                                                        r.i(3), r.i(4), r.s(5));
        expect_like_snprintf<"                              %s\n">(r.s(0));
        expect_like_snprintf<"Intvl=%+03d Detune=%+03d Delay=%02d C=%d  D=%d\n">(
            r.i(0), r.i(1), r.i(2), r.i(3), r.i(4));
        expect_like_snprintf<"S%+03d AT%02d A%+03d DT%02d RT%02d R%+03d L%+03d T%+03d\n">(
            r.i(0), r.i(1), r.i(2), r.i(3), r.i(4), r.i(5), r.i(6), r.i(7));
        expect_like_snprintf<"Cutoff=%02d  EG Intensity=%02d  Color=%02d\n">(r.i(0), r.i(1),
                                                                             r.i(2));
        expect_like_snprintf<"KBD Track: Amount=%+03d     Key=%-3s %s\n">(r.i(0), r.s(1), r.s(2));
        expect_like_snprintf<"           Time=%02d  AT:%c DT:%c ST:%c RT:%c\n">(
            r.i(0), r.c(1), r.c(2), r.c(3), r.c(4));
        expect_like_snprintf<"Vel.Sense: Amount=%+03d       Color=%+03d\n">(r.i(0), r.i(1));
    });
}

// The amplifier, modulation and effect blocks.
TEST(OutFormat, AmplifierModulationAndEffectFormatsMatchSnprintf)
{
    for_each_row([](const Row& r) {
        expect_like_snprintf<"AT%02d A%+03d DT%02d B%+03d ST%02d S%+03d RT%02d R%+03d\n">(
            r.i(0), r.i(1), r.i(2), r.i(3), r.i(4), r.i(5), r.i(6), r.i(7));
        expect_like_snprintf<"Vel.Sense: Amount=%+03d\n">(r.i(0));
        expect_like_snprintf<"AT%02d A%+03d DT%02d B%+03d ST%02d S%+03d RT%02d\n">(
            r.i(0), r.i(1), r.i(2), r.i(3), r.i(4), r.i(5), r.i(6));
        expect_like_snprintf<"VDFMG %s  Freq=%02d DL%02d I:%02d\n">(r.s(0), r.i(1), r.i(2), r.i(3));
        expect_like_snprintf<"      OSC:%s        AT%02d JS%02d S:%s\n">(r.s(0), r.i(1), r.i(2),
                                                                         r.s(3));
        expect_like_snprintf<"Pitch Bend: Joystick=%+03d Aftertouch=%+03d\n">(r.i(0), r.i(1));
        expect_like_snprintf<"    Cutoff: Joystick=%+03d Aftertouch=%+03d\n">(r.i(0), r.i(1));
        expect_like_snprintf<"     Level: Aftertouch=%+03d\n">(r.i(0));
        expect_like_snprintf<"FX1 %02d:%-13s:%s Mod:%-5s I:%+03d\n">(r.i(0), r.s(1), r.s(2), r.s(3),
                                                                     r.i(4));
        expect_like_snprintf<"each effect has own params\n">();
        expect_like_snprintf<"FX2 %02d:%-13s:%s Mod:%-5s I:%+03d\n">(r.i(0), r.s(1), r.s(2), r.s(3),
                                                                     r.i(4));
        expect_like_snprintf<"[ %9s ] C Pan = %02d:%02d  D Pan = %02d:%02d\n">(
            r.s(0), r.i(1), r.i(2), r.i(3), r.i(4));
    });
}

// The label routines' formats and the stream dump's.
TEST(OutFormat, LabelFormatsMatchSnprintf)
{
    for_each_row([](const Row& r) {
        expect_like_snprintf<"L%02d">(r.i(0));
        expect_like_snprintf<"R%02d">(r.i(0));
        expect_like_snprintf<"%d">(r.i(0));
        expect_like_snprintf<"%d/4">(r.i(0));
        expect_like_snprintf<"%d/8">(r.i(0));
        expect_like_snprintf<"%d/16">(r.i(0));
        expect_like_snprintf<"%d.%02d">(r.i(0), r.i(1));
        expect_like_snprintf<"%s %s %s /">(r.s(0), r.s(1), r.s(2));
        expect_like_snprintf<" %02X">(r.x(0));
    });
    for (const unsigned long position : long_hex_values) expect_like_snprintf<"%04lX:">(position);
}

// The byte-sized fields arrive as int8_t and uint8_t, the sound numbers as 16-bit integers:
// every value of each, through the formats that print them.
TEST(OutFormat, EveryByteAndSixteenBitValueMatchesSnprintf)
{
    for (int v = INT8_MIN; v <= INT8_MAX; ++v) {
        const auto s8 = static_cast<std::int8_t>(v);
        expect_like_snprintf<"%+03d">(s8);
        expect_like_snprintf<"AT%02d A%+03d:">(std::uint8_t{7}, s8);
        expect_like_snprintf<"%03d|%+3d|%+04d">(s8, s8, s8);
        expect_like_snprintf<"%-04d">(s8);
        expect_like_snprintf<"%d">(s8);
    }
    for (int v = 0; v <= UINT8_MAX; ++v) {
        const auto u8 = static_cast<std::uint8_t>(v);
        expect_like_snprintf<"%02d">(u8);
        expect_like_snprintf<"L%02d %03d %02u|%03u %2d %+03d">(u8, u8, u8, u8, u8, u8);
        expect_like_snprintf<"%02X ">(u8);
        expect_like_snprintf<" %02X">(u8);
        expect_like_snprintf<"%c">(u8);
        // A char holding a byte above 127 is negative here; %X prints it as the int it becomes.
        expect_like_snprintf<"%02X ">(static_cast<char>(u8));
    }
    for (int v = INT16_MIN; v <= INT16_MAX; ++v) {
        expect_like_snprintf<"%03d">(static_cast<std::int16_t>(v));
        expect_like_snprintf<"%03d">(static_cast<std::uint16_t>(v));
    }
}

// The printf rules beyond the report's own formats: each flag alone and in pairs, precisions,
// the long conversions at their limits, and "%%".
TEST(OutFormat, FlagsWidthsAndPrecisionsMatchSnprintf)
{
    for (const int v : int_values) {
        expect_like_snprintf<"[%i] [%5d] [%-5d] [%05d] [%-05d] [%+d] [% d] [%+ 5d] [% 05d]">(
            v, v, v, v, v, v, v, v, v);
        expect_like_snprintf<"[%.0d] [%.3d] [%5.3d] [%-5.3d] [%05.3d] [%+.3d] [%.12d] [%1d]">(
            v, v, v, v, v, v, v, v);
        expect_like_snprintf<"[%-+6d] [%0-6d] [%--6d] [%00+8d] [%+-08d]">(v, v, v, v, v);
        // A sign, a precision's zeros and a width's blanks all at their widest in one field.
        expect_like_snprintf<"%+22.5d|% 22.5d|%-+22.5d|%+21.15d|%-+21.15d">(v, v, v, v, v);
    }
    for (const unsigned int v : hex_values) {
        expect_like_snprintf<"[%u] [%x] [%X] [%8x] [%-8X] [%08X] [%.0x] [%.3u] [%6.4x] [%010u]">(
            v, v, v, v, v, v, v, v, v, v);
    }
    const long longs[] = {0, -1, 1, INT_MIN, INT_MAX, LONG_MIN, LONG_MAX, LONG_MIN + 1};
    for (const long v : longs) {
        expect_like_snprintf<"[%ld] [%+022ld] [%-22ld] [%.0ld]">(v, v, v, v);
        expect_like_snprintf<"[%lu] [%lx] [%lX] [%020lu] [%-18lx]">(
            static_cast<unsigned long>(v), static_cast<unsigned long>(v),
            static_cast<unsigned long>(v), static_cast<unsigned long>(v),
            static_cast<unsigned long>(v));
    }
    const long long long_longs[] = {0,        -1,        1,         LONG_MIN,
                                    LONG_MAX, LLONG_MIN, LLONG_MAX, LLONG_MIN + 1};
    for (const long long v : long_longs) {
        expect_like_snprintf<"[%lld] [%+022lld] [%-22lld] [%.0lld]">(v, v, v, v);
        expect_like_snprintf<"[%llu] [%llx] [%llX] [%020llu] [%-18llx]">(
            static_cast<unsigned long long>(v), static_cast<unsigned long long>(v),
            static_cast<unsigned long long>(v), static_cast<unsigned long long>(v),
            static_cast<unsigned long long>(v));
    }
    for (const char ch : char_values) expect_like_snprintf<"[%c] [%3c] [%-3c]">(ch, ch, ch);
    expect_like_snprintf<"[%c]">('A' + 256);  // %c prints the int as an unsigned char
    for (const char* const str : string_values) {
        expect_like_snprintf<"[%s] [%.0s] [%.3s] [%-10.3s] [%10.3s] [%+s] [% 6s] [%-+6s]">(
            str, str, str, str, str, str, str, str);
    }
    expect_like_snprintf<"100%%">();
    expect_like_snprintf<"%%%d%%s">(7);
    expect_like_snprintf<"%%">();
}

// Every power of ten and of sixteen that a long long holds, one less and one more, with both
// signs, and the extremes of int, long and long long: the values at the edge of every field
// width, whether a long has 32 bits or 64.
std::vector<long long> edge_values()
{
    std::vector<long long> values = {
        0, INT_MIN, INT_MAX, LONG_MIN, LONG_MAX, LONG_MIN + 1, LLONG_MIN, LLONG_MAX, LLONG_MIN + 1};
    for (const long long base : {10LL, 16LL}) {
        for (long long power = 1;; power *= base) {
            for (const long long v : {power - 1, power, power + 1}) {
                values.push_back(v);
                values.push_back(-v);
            }
            if (power > LLONG_MAX / base) break;
        }
    }
    return values;
}

// A zero-padded field whose number fits its width is written straight in that many digits:
// each width against snprintf for numbers just below, at and above the powers of its base,
// with and without a sign, up to and beyond the digits of a 64-bit number.
TEST(OutFormat, ZeroPaddedFieldsMatchSnprintfAtTheEdgesOfTheirWidths)
{
    for (const long long v : edge_values()) {
        SCOPED_TRACE(v);
        if (v >= INT_MIN && v <= INT_MAX) {
            const auto i = static_cast<int>(v);
            expect_like_snprintf<
                "[%01d] [%02d] [%03d] [%04d] [%05d] [%09d] [%010d] [%011d] [%021d]">(i, i, i, i, i,
                                                                                     i, i, i, i);
            expect_like_snprintf<
                "[%+01d] [%+02d] [%+03d] [%+04d] [%+011d] [%+012d] [% 02d] [% 03d]">(i, i, i, i, i,
                                                                                     i, i, i);
        }
        if (v >= 0 && v <= static_cast<long long>(UINT_MAX)) {
            const auto u = static_cast<unsigned int>(v);
            expect_like_snprintf<"[%01X] [%02X] [%03x] [%04X] [%07x] [%08X] [%09X] [%017x]">(
                u, u, u, u, u, u, u, u);
            expect_like_snprintf<"[%01u] [%02u] [%03u] [%09u] [%010u] [%011u]">(u, u, u, u, u, u);
        }
        if (v >= LONG_MIN && v <= LONG_MAX) {
            const auto l = static_cast<long>(v);
            expect_like_snprintf<
                "[%01ld] [%010ld] [%011ld] [%019ld] [%020ld] [%021ld] [%+019ld] [%+020ld]">(
                l, l, l, l, l, l, l, l);
        }
        expect_like_snprintf<
            "[%01lld] [%019lld] [%020lld] [%021lld] [%+019lld] [%+020lld] [%+021lld]">(v, v, v, v,
                                                                                       v, v, v);
    }
    // The unsigned numbers: the edges above, and those seen from the top of the range.
    std::vector<unsigned long long> unsigned_values = {
        9999999999999999999ULL, 10000000000000000000ULL, 10000000000000000001ULL, ULONG_MAX,
        ULLONG_MAX};
    for (const long long v : edge_values())
        unsigned_values.push_back(static_cast<unsigned long long>(v));
    for (const unsigned long long v : unsigned_values) {
        SCOPED_TRACE(v);
        if (v <= ULONG_MAX) {
            const auto l = static_cast<unsigned long>(v);
            expect_like_snprintf<
                "[%01lu] [%010lu] [%019lu] [%020lu] [%021lu] [%01lx] [%08lX] [%015lX] [%016lX]">(
                l, l, l, l, l, l, l, l, l);
        }
        expect_like_snprintf<
            "[%01llu] [%019llu] [%020llu] [%021llu] [%01llx] [%015llX] [%016llX] [%017llx]">(
            v, v, v, v, v, v, v, v);
    }
}

// A text of the given length, its characters counting round the alphabet.
std::string counting_text(std::size_t length)
{
    std::string text(length, ' ');
    for (std::size_t at = 0; at < length; ++at) text[at] = static_cast<char>('a' + at % 26);
    return text;
}

// A string is given 16 characters of room, or its width if that is more; a longer one makes its
// call check the room it needs, and go the long way from that string on when the room is short.
// Strings around those lengths, in a roomy buffer, in one cut to the text, and in label-sized
// buffers, whose text is made in a scratch buffer of 256 characters and copied.
TEST(OutFormat, StringsAroundTheRoomSetAsideForThemMatchSnprintf)
{
    for (const std::size_t length :
         {0, 1, 3, 15, 16, 17, 19, 20, 21, 40, 239, 240, 255, 256, 257}) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string text = counting_text(length);
        const char* const s = text.c_str();
        expect_like_snprintf<"[%s] [%-3s] [%3s] [%20s] [%-20s] [%.17s] [%5.16s] %d">(s, s, s, s, s,
                                                                                     s, s, -7);
        expect_like_snprintf<"%s|%c|%s|%02X|%s">(s, 'x', "", 0xABu, s);
        expect_like_snprintf<"%-17s%+03d">(s, 5);
        const std::string want = c_library_text("%s%ld", s, 12L);
        for (const std::size_t size : {1, 2, 16, 17, 240, 255, 256, 257, 258, 600}) {
            SCOPED_TRACE("size " + std::to_string(size));
            char buffer[600];
            EXPECT_EQ(format_into(buffer, size, "%s%ld", s, 12L), want.size());
            EXPECT_EQ(std::string(buffer), want.substr(0, size - 1));
        }
    }
}

// Formats a text of known length and the same text as a C string through the same literal, in
// a roomy buffer and in one cut to the text, and expects the same bytes and length.
template <Literal format>
[[gnu::noinline]] void expect_sized_like_string(const std::string& s)
{
    const OutString sized{s.data(), s.size()};
    const std::string want = c_library_text(format.text, s.c_str(), s.c_str(), 7);
    char buffer[2048];
    for (const std::size_t size : {sizeof buffer, want.size() + 1}) {
        const std::size_t length = format_into(buffer, size, format.text, sized, sized, 7);
        expect_text(format.text, want, buffer, size, length);
    }
}

// A text whose length is known prints as the same text handed over as a C string does, at
// every length around the room set aside for a string, with widths, flags and precisions.
TEST(OutFormat, TextsOfKnownLengthPrintAsTheirStringsDo)
{
    for (const std::size_t length : {0, 1, 3, 15, 16, 17, 21, 40, 255, 256, 257, 600}) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string s = counting_text(length);
        expect_sized_like_string<"[%s] [%-3s] %d">(s);
        expect_sized_like_string<"[%20s] [%-20s] %+03d">(s);
        expect_sized_like_string<"[%.17s] [%5.16s] %d">(s);
        expect_sized_like_string<"%10.10s|%+3s|%05d">(s);
    }
}

// Formats a label and the same text as a C string through the same literal, and expects the
// same bytes and length; the label's storage runs on past its text with characters that must
// not show.
template <Literal format>
[[gnu::noinline]] void expect_label_like_string(const std::string& s)
{
    const std::string storage = s + std::string(out_string_allowance, '#');
    const OutLabel label{storage.data(), s.size()};
    const std::string want = c_library_text(format.text, s.c_str(), s.c_str(), 7);
    char buffer[2048];
    for (const std::size_t size : {sizeof buffer, want.size() + 1}) {
        const std::size_t length = format_into(buffer, size, format.text, label, label, 7);
        expect_text(format.text, want, buffer, size, length);
    }
}

// A label prints as the same text handed over as a C string does, within its allowance, which
// takes one move, and beyond it, with widths, flags and precisions that cut it or not.
TEST(OutFormat, LabelsPrintAsTheirStringsDo)
{
    for (const std::size_t length : {0, 1, 3, 9, 10, 11, 15, 16, 17, 40, 300}) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string s = counting_text(length);
        expect_label_like_string<"[%s] [%-3s] %d">(s);
        expect_label_like_string<"[%20s] [%-20s] %+03d">(s);
        expect_label_like_string<"[%.17s] [%5.16s] %d">(s);
        expect_label_like_string<"%10.10s|%+3s|%05d">(s);
        expect_label_like_string<"[%-16s] [%.0s] %d">(s);
    }
}

// The rules the report relies on, and the cases worth knowing by heart, as typed by hand.
TEST(OutFormat, KnownTexts)
{
    const char nul_inside[] = {'a', 'b', '\0', 'z', '\0'};
    const char unterminated[3] = {'x', 'y', 'z'};  // read no further than the precision
    struct Case {
        std::string got;
        const char* want;
    };
    const Case cases[] = {
        {text<"%-04d">(-1), "-1  "},  // '-' overrides '0'
        {text<"%-04d">(7), "7   "},
        {text<"%+3s">("ab"), " ab"},  // '+' has no effect on a string
        {text<"%+03d">(5), "+05"},
        {text<"%+03d">(-128), "-128"},
        {text<"%+03d">(0), "+00"},
        {text<"%03d">(-1), "-01"},
        {text<"%03d">(-32768), "-32768"},
        {text<"%02d">(255), "255"},
        {text<"%02X ">(0xABu), "AB "},
        {text<"%04lX">(0x12345UL), "12345"},
        {text<"%04lX:">(0x1FUL), "001F:"},
        {text<"%d">(INT_MIN), "-2147483648"},
        {text<"%d">(INT_MAX), "2147483647"},
        // A long has 64 bits on 64-bit Linux, 32 on Windows and in WebAssembly.
        {text<"%ld">(LONG_MIN), sizeof(long) == 8 ? "-9223372036854775808" : "-2147483648"},
        {text<"%lX">(ULONG_MAX), sizeof(long) == 8 ? "FFFFFFFFFFFFFFFF" : "FFFFFFFF"},
        {text<"%lu">(ULONG_MAX), sizeof(long) == 8 ? "18446744073709551615" : "4294967295"},
        {text<"%lld">(LLONG_MIN), "-9223372036854775808"},
        {text<"%llX">(ULLONG_MAX), "FFFFFFFFFFFFFFFF"},
        {text<"%lld">(10000000000LL), "10000000000"},
        {text<"%10.10s">("Grand Piano!"), "Grand Pian"},
        {text<"%10.10s">(nul_inside), "        ab"},
        {text<"%.3s|">(unterminated), "xyz|"},
        {text<"L%02d">(7), "L07"},
        {text<"%d.%02d">(3, 5), "3.05"},
        {text<"%.0d|%.0x">(0, 0u), "|"},
        {text<"%5.3d">(-7), " -007"},
        {text<"%05.3d">(7), "  007"},  // a precision turns '0' off
        {text<"AT:%c DT:%c">('+', '-'), "AT:+ DT:-"},
        {text<"%s|%3s|%.2s">(static_cast<const char*>(nullptr), static_cast<const char*>(nullptr),
                             static_cast<const char*>(nullptr)),
         "(null)|(null)|(n"},
        {text<"100%% %d%%">(5), "100% 5%"},
        // Texts of known length: a slice of a longer text, a literal cut at its NUL.
        {text<"%s|%.2s|">(OutString{"abcdef", 3}, OutString{"abcdef", 3}), "abc|ab|"},
        {text<"%s|%-5s|">(OutString("ab\0cd"), OutString("On ")), "ab|On   |"},
        // A zero-padded field just within its width and just beyond it.
        {text<"%02X">(0xFFu), "FF"},
        {text<"%02X">(0x100u), "100"},
        {text<"%03d">(999), "999"},
        {text<"%03d">(1000), "1000"},
        {text<"%03d">(-99), "-99"},
        {text<"%03d">(-100), "-100"},
        {text<"%+03d">(99), "+99"},
        {text<"%+03d">(100), "+100"},
        {text<"%+03d">(-99), "-99"},
        {text<"%+01d">(0), "+0"},
        {text<"%01d">(0), "0"},
        {text<"%011d">(INT_MIN), "-2147483648"},
        {text<"%012d">(INT_MIN), "-02147483648"},
        {text<"%+020lld">(LLONG_MIN), "-9223372036854775808"},
        {text<"%020llu">(ULLONG_MAX), "18446744073709551615"},
        {text<"%021llu">(ULLONG_MAX), "018446744073709551615"},
        {text<"%016llX">(ULLONG_MAX), "FFFFFFFFFFFFFFFF"},
        {text<"%017llx">(0xABULL), "000000000000000ab"},
        {text<"%017lx">(0xABUL), "000000000000000ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
}

// snprintf's contract on a short buffer: the text cut to size - 1 characters and a NUL, the
// length of the whole text answered, and nothing written past size.
TEST(OutFormat, FormatIntoCutsTheTextToTheBuffer)
{
    const std::string full = "   Dr7  -1   L+05 D-128  ON Pan=L07 C#3 | ";
    for (std::size_t size = 0; size <= full.size() + 2; ++size) {
        SCOPED_TRACE("size " + std::to_string(size));
        char buffer[64];
        std::fill(std::begin(buffer), std::end(buffer), '#');
        const std::size_t length = format_into(size == 0 ? nullptr : buffer, size,
                                               "   %-3s  %-04d L%+03d D%+03d %+3s Pan=%-3s %s | ",
                                               "Dr7", -1, 5, -128, "ON", "L07", "C#3");
        EXPECT_EQ(length, full.size());
        const std::size_t kept = size == 0 ? 0 : std::min(size - 1, full.size());
        if (size > 0) {
            EXPECT_EQ(std::string(buffer, kept), full.substr(0, kept));
            EXPECT_EQ(buffer[kept], '\0');
        }
        for (std::size_t at = size; at < sizeof buffer; ++at) ASSERT_EQ(buffer[at], '#') << at;
    }

    // A padded field cut inside its padding, and a long field cut in a small buffer.
    char small[4];
    EXPECT_EQ(format_into(small, sizeof small, "%-10s|", "ab"), 11u);
    EXPECT_EQ(std::string(small), "ab ");
    EXPECT_EQ(format_into(small, sizeof small, "%10s|", "ab"), 11u);
    EXPECT_EQ(std::string(small), "   ");
    EXPECT_EQ(format_into(small, sizeof small, "%+06d", -42), 6u);
    EXPECT_EQ(std::string(small), "-00");
}

// ---------------------------------------------------------------------------------------------
// The buffer in front of standard output.

// Runs body with standard output going to a fresh file, flushes the output layer, and answers
// what reached the file. Nothing in body may print through the test framework.
template <class Body>
std::string stdout_of(Body body)
{
    EXPECT_EQ(out_flush(), 0);  // nothing of an earlier test is left in the buffer
    const std::string path = temp_path("stdout");
    const int saved = stdout_to_file(path);
    EXPECT_GE(saved, 0);
    if (saved < 0) return "";
    body();
    const int flushed = out_flush();
    stdout_back(saved);
    EXPECT_EQ(flushed, 0);
    std::string written = read_whole(path);
    std::remove(path.c_str());
    return written;
}

// Runs body at each of the last `last` + 1 places of the buffer: the buffer is filled with dots
// up to that place, and body prints from there and adds what it expects to want. Expects
// standard output to be every filler followed by what its body expected.
template <class Body>
void expect_at_each_buffer_end(std::size_t last, Body body)
{
    std::string want;
    const std::string got = stdout_of([&want, &body, last] {
        for (std::size_t offset = 0; offset <= last; ++offset) {
            out_flush();  // the filler starts the buffer
            const std::string filler(out_buffer_size - offset, '.');
            out_printf("%s", filler.c_str());
            want += filler;
            body(offset, want);
        }
    });
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

// The drum-line formats through out_printf, starting at each of the last 64 places of the
// buffer, so that every kind of field meets the buffer's end.
TEST(OutBuffer, OutPrintfWritesWhatSnprintfMakes)
{
    expect_at_each_buffer_end(64, [](std::size_t /*offset*/, std::string& want) {
        // A field at its widest, a sign, a precision's zeros and a width's blanks.
        out_printf("[%+22.5d]", -7);
        want += "[                -00007]";
        for (std::size_t row = 0; row < int_count; ++row) {
            const int v = int_values[row];
            const char* const str = string_values[row % string_count];
            const unsigned int byte = hex_values[row % hex_count];
            const unsigned long position = static_cast<unsigned long>(row) << 16;
            out_printf("   %-3s  %-04d L%+03d D%+03d %+3s Pan=%-3s %s | ", str, v, v, v, str, str,
                       str);
            out_printf("%02X ", byte);
            out_printf("\nPROG %10.10s %s %s\n", str, str, str);
            out_printf("           Time=%02d  AT:%c DT:%c ST:%c RT:%c\n", v, '+', '-', '0', '~');
            out_printf("%04lX:", position);
            want += c_library_text("   %-3s  %-04d L%+03d D%+03d %+3s Pan=%-3s %s | ", str, v, v, v,
                                   str, str, str);
            want += c_library_text("%02X ", byte);
            want += c_library_text("\nPROG %10.10s %s %s\n", str, str, str);
            want += c_library_text("           Time=%02d  AT:%c DT:%c ST:%c RT:%c\n", v, '+', '-',
                                   '0', '~');
            want += c_library_text("%04lX:", position);
        }
    });
}

// Strings longer than the room set aside for them, in calls that start at each of the last
// places of the buffer: the call checks the room for each such string and, where it is short,
// goes on the long way, which spills the buffer in the middle of the call.
TEST(OutBuffer, LongStringsNearTheEndOfTheBufferComeOutWhole)
{
    const std::string texts[] = {counting_text(17), counting_text(40), counting_text(100)};
    expect_at_each_buffer_end(160, [&texts](std::size_t /*offset*/, std::string& want) {
        for (const std::string& text : texts) {
            const char* const s = text.c_str();
            out_printf("<%d %s %-20s|%+03d %s>\n", 5, s, s, -7, s);
            want += c_library_text("<%d %s %-20s|%+03d %s>\n", 5, s, s, -7, s);
        }
    });
}

// Texts of known length, short and longer than the room set aside for them, in calls that start
// at each of the last places of the buffer: the long way takes them as the quick way does.
TEST(OutBuffer, TextsOfKnownLengthNearTheEndOfTheBufferComeOutWhole)
{
    const std::string texts[] = {counting_text(3), counting_text(17), counting_text(100)};
    expect_at_each_buffer_end(160, [&texts](std::size_t /*offset*/, std::string& want) {
        for (const std::string& text : texts) {
            const OutString sized{text.data(), text.size()};
            const char* const s = text.c_str();
            out_printf("<%d %s %-20s|%+03d %.10s>\n", 5, sized, sized, -7, sized);
            want += c_library_text("<%d %s %-20s|%+03d %.10s>\n", 5, s, s, -7, s);
        }
    });
}

// Lines printed through a cursor, labels and bytes among them, at each of the last places of
// the buffer come out whole and in order with what the layer prints around them.
TEST(OutBuffer, LinesThroughACursorNearTheEndOfTheBufferComeOutWhole)
{
    const std::string texts[] = {counting_text(3), counting_text(17), counting_text(100)};
    const std::uint8_t bytes[] = {0x00, 0x7F, 0x80, 0xAB, 0xFF};
    expect_at_each_buffer_end(160, [&texts, &bytes](std::size_t /*offset*/, std::string& want) {
        OutCursor line = out_cursor();
        for (const std::string& text : texts) {
            const std::string storage = text + std::string(out_string_allowance, '#');
            const OutLabel label{storage.data(), text.size()};
            const char* const s = text.c_str();
            out_printf(line, "<%d %s %-20s|%+03d %.10s> ", 5, label, label, -7, label);
            want += c_library_text("<%d %s %-20s|%+03d %.10s> ", 5, s, s, -7, s);
            out_hex_bytes(line, bytes, sizeof bytes);
            want += "00 7F 80 AB FF ";
            out_printf(line, "%03d\n", 42);
            want += "042\n";
        }
        out_commit(line);
        out_printf("after\n");
        want += "after\n";
    });
}

// Pieces larger than the whole buffer come out whole and in order with what surrounds them.
TEST(OutBuffer, APieceLargerThanTheBufferComesOutWhole)
{
    std::string long_text(200000, ' ');
    for (std::size_t at = 0; at < long_text.size(); ++at)
        long_text[at] = static_cast<char>('a' + at % 26);
    const std::string got = stdout_of([&long_text] {
        out_printf("<");
        out_printf("[%s]", long_text.c_str());
        out_putc('|');
        out_printf("%65000s|%-65000s|", "right", "left");
        out_printf("%.60000s", long_text.c_str());
    });
    const std::string want = "<[" + long_text + "]|" + std::string(64995, ' ') + "right|left" +
                             std::string(64996, ' ') + "|" + long_text.substr(0, 60000);
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

// Small pieces and single characters, many times round the buffer, keep their order; so does a
// character that arrives exactly when the buffer is full.
TEST(OutBuffer, SmallPiecesAndCharactersKeepTheirOrderAcrossTheBuffer)
{
    std::string want;
    const std::string got = stdout_of([] {
        for (unsigned int n = 0; n < 100000; ++n) {
            out_printf("%02X ", n & 0xFFu);
            if (n % 16 == 15) out_putc('\n');
            if (n % 1000 == 999) out_printf("%05d", static_cast<int>(n));
        }
        out_flush();
        // 65535 characters, then one that fills the buffer and one that finds it full.
        out_printf("%65534s|", "");
        out_putc('!');
        out_putc('?');
        out_printf("%s", "end");
    });
    for (unsigned int n = 0; n < 100000; ++n) {
        want += c_library_text("%02X ", n & 0xFFu);
        if (n % 16 == 15) want += '\n';
        if (n % 1000 == 999) want += c_library_text("%05d", static_cast<int>(n));
    }
    want += std::string(65534, ' ') + "|!?end";
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want);
}

// The report's hexadecimal bytes: every byte value, in runs of every length the drum line
// prints and one far longer, each run starting at each of the last 64 places of the buffer.
TEST(OutBuffer, HexBytesWriteWhatSnprintfMakesOfEveryByte)
{
    std::uint8_t bytes[256 + 64];
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<std::uint8_t>(i * 37);
    expect_at_each_buffer_end(64, [&bytes](std::size_t offset, std::string& want) {
        const std::size_t counts[] = {0, 1, 2, 12, 256 + 64 - offset};
        for (std::size_t count : counts) {
            out_hex_bytes(bytes + offset, count);
            for (std::size_t i = 0; i < count; ++i)
                want += c_library_text("%02X ", static_cast<unsigned>(bytes[offset + i]));
        }
    });
}

// Bytes as they are, NULs and percent signs among them, and text laid down through out_room,
// each starting at each of the last 64 places of the buffer, come out whole and in order; so
// do bytes larger than the whole buffer.
TEST(OutBuffer, BytesAsTheyAreAndLaidDownTextComeOutWholeAcrossTheBuffer)
{
    const std::string odd("a\0%s%%\n\xFF", 8);
    const std::string large(out_buffer_size + 123, 'L');
    expect_at_each_buffer_end(64, [&odd, &large](std::size_t offset, std::string& want) {
        out_write(odd.data(), odd.size());
        out_write("", 0);
        want += odd;
        // A writer that asks for 40 characters and lays down 25 of them.
        char* at = out_room(40);
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): text, not a string
        std::memcpy(at, "laid down through a room.", 25);
        out_advance(at + 25);
        want += "laid down through a room.";
        if (offset == 64) {
            out_write(large.data(), large.size());
            want += large;
        }
    });
}

#if defined(__linux__)
// Writes to /dev/full and checks what the output layer makes of it, in a child process, since
// a failure stays with the process. Answers the child's exit status: 0 when all held, otherwise
// the number of the expectation that failed.
int full_device_status(std::size_t piece_length)
{
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0) return 10;
    std::fflush(stdout);
    dup2(full, 1);
    close(full);
    const std::string piece(piece_length, 'x');
    out_printf("%s\n", piece.c_str());
    out_putc('.');
    if (out_flush() != ENOSPC) return 11;

    // Later output is dropped, even where stdout could take it, and the first error stays.
    const std::string later = temp_path("later");
    const int fd = open(later.c_str(), O_WRONLY);
    if (fd < 0) return 12;
    dup2(fd, 1);
    close(fd);
    out_printf("%d\n", 1);
    out_putc('x');
    out_write("bytes", 5);
    // A writer's room after the failure is somewhere to lay text that goes nowhere.
    char* at = out_room(out_room_most);
    std::memset(at, 'r', out_room_most);
    out_advance(at + out_room_most);
    out_write("more", 4);
    const int again = out_flush();
    const std::string written = read_whole(later);
    unlink(later.c_str());
    if (again != ENOSPC) return 13;
    if (!written.empty()) return 14;
    return 0;
}
#endif

TEST(OutBuffer, AFullDeviceGivesEnospcAndDropsTheRest)
{
#if !defined(__linux__)
    GTEST_SKIP() << "needs /dev/full, a device that is always full, which only Linux has";
#else
    ASSERT_EQ(out_flush(), 0);
    std::fflush(stdout);
    // A short text fails when stdout is flushed, a long one already when the buffer spills.
    EXPECT_EXIT(std::_Exit(full_device_status(10)), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::_Exit(full_device_status(300000)), testing::ExitedWithCode(0), "");
#endif
}

// A program that never calls out_flush() still gets its text out at normal exit.
TEST(OutBuffer, WhatIsLeftInTheBufferComesOutAtExit)
{
#if !GTEST_HAS_DEATH_TEST
    GTEST_SKIP() << "needs a child process that ends, which GoogleTest cannot start here";
#else
    // Windows's child runs the test from its start again: the path is the same in both, and
    // differs between builds that run their tests side by side.
    const std::string path = temp_dir() + "pcgdump-at-exit-" +
                             std::to_string(std::hash<std::string>{}(PCGDUMP_BIN)) + ".txt";
    ASSERT_EQ(out_flush(), 0);
    std::fflush(stdout);
    EXPECT_EXIT(
        {
            if (stdout_to_file(path) < 0) std::_Exit(10);
            out_printf("%s %d\n", "left in the buffer", 1);
            out_putc('!');
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_whole(path), "left in the buffer 1\n!");
    std::remove(path.c_str());
#endif
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The direct writes of output/out_direct.h, each against the printf conversion it stands for.

// Answers what a direct write laid down before the end it answered, in a window with the slack
// its last move may store into.
template <class Write>
std::string direct_text(Write write)
{
    char window[64];
    std::memset(window, '#', sizeof window);
    const char* const end = write(window);
    return std::string(window, static_cast<std::size_t>(end - window));
}

TEST(OutDirect, NumbersMatchSnprintf)
{
    char expected[32];
    for (int value = -128; value <= 127; ++value) {
        (void)std::snprintf(expected, sizeof expected, "%+03d", value);
        EXPECT_EQ(direct_text([value](char* at) {
                      return out_put_signed_byte(at, static_cast<std::int8_t>(value));
                  }),
                  expected);
    }
    for (unsigned value = 0; value < 100; ++value) {
        (void)std::snprintf(expected, sizeof expected, "%02u", value);
        EXPECT_EQ(direct_text([value](char* at) { return out_put_two_digits(at, value); }),
                  expected);
    }
    for (int value = -32768; value <= 32767; ++value) {
        (void)std::snprintf(expected, sizeof expected, "%03d", value);
        EXPECT_EQ(direct_text([value](char* at) { return out_put_int_03(at, value); }), expected);
    }
    for (const int value : {INT_MIN, INT_MIN + 1, -1000000, 999999, INT_MAX}) {
        (void)std::snprintf(expected, sizeof expected, "%03d", value);
        EXPECT_EQ(direct_text([value](char* at) { return out_put_int_03(at, value); }), expected);
    }
}

TEST(OutDirect, LabelsOfEveryLengthMatchSnprintf)
{
    // Each label sits in an entry whose allowance the writes may read, as a memo's does.
    char entry[out_string_allowance];
    const char letters[] = "ABCDEFGHIJKLMNO";
    char expected[64];
    for (std::size_t length = 0; length < out_string_allowance; ++length) {
        std::memset(entry, 'z', sizeof entry);
        std::memcpy(entry, letters, length);
        const OutLabel label{entry, length};
        const std::string text(letters, length);
        (void)std::snprintf(expected, sizeof expected, "%-3s", text.c_str());
        EXPECT_EQ(direct_text([&](char* at) { return out_put_label_left<3>(at, label); }),
                  expected);
        (void)std::snprintf(expected, sizeof expected, "%3s", text.c_str());
        EXPECT_EQ(direct_text([&](char* at) { return out_put_label_right<3>(at, label); }),
                  expected);
        EXPECT_EQ(direct_text([&](char* at) { return out_put_label(at, label); }), text);
    }
    EXPECT_EQ(direct_text([](char* at) { return out_put_literal(at, " | "); }), " | ");
}
