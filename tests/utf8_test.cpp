// The one UTF-8 check: the length of the sequence at the start of a text, or 0 where the bytes
// there are none, for each form of sequence and each way one goes wrong; the code point it
// decodes to, the repair of a text that is not UTF-8, and a byte's own code point in UTF-8.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "output/utf8.h"
#include "tests/pcg_image.h"

using namespace pcgdump;

namespace {

struct Utf8Case {
    const char* name = nullptr;
    const char* bytes = nullptr;  // as hex_bytes reads them
    std::size_t length = 0;       // what the check answers at the first byte
    unsigned code = 0;            // the code point of a valid sequence
};

const Utf8Case utf8_cases[] = {
    {"Ascii", "41", 1, 0x41},
    {"Nul", "00", 1, 0},
    {"Delete", "7F", 1, 0x7F},
    {"TwoBytesLowest", "C2 80", 2, 0x80},
    {"TwoBytesHighest", "DF BF", 2, 0x7FF},
    {"LatinSmallEWithAcute", "C3 A9 41", 2, 0xE9},
    {"ThreeBytes", "E2 82 AC", 3, 0x20AC},
    {"ThreeBytesLowest", "E0 A0 80", 3, 0x800},
    {"LastBeforeSurrogates", "ED 9F BF", 3, 0xD7FF},
    {"FirstAfterSurrogates", "EE 80 80", 3, 0xE000},
    {"ReplacementCharacter", "EF BF BD", 3, 0xFFFD},
    {"FourBytesLowest", "F0 90 80 80", 4, 0x10000},
    {"HighestCodePoint", "F4 8F BF BF", 4, 0x10FFFF},
    {"StrayContinuation", "80", 0},
    {"LastContinuation", "BF", 0},
    {"OverlongTwoBytesC0", "C0 80", 0},
    {"OverlongTwoBytesC1", "C1 BF", 0},
    {"OverlongThreeBytes", "E0 9F BF", 0},
    {"OverlongFourBytes", "F0 8F BF BF", 0},
    {"Surrogate", "ED A0 80", 0},
    {"BeyondU10FFFF", "F4 90 80 80", 0},
    {"LeadF5", "F5 80 80 80", 0},
    {"LeadFF", "FF", 0},
    {"SecondByteNotAContinuation", "C3 41", 0},
    {"ThirdByteNotAContinuation", "E2 82 41", 0},
    {"FourthByteNotAContinuation", "F0 90 80 C0", 0},
    {"NulInsideASequence", "E2 00 AC", 0},
    {"CutByTheEnd", "E2 82", 0},
    {"LeadAloneAtTheEnd", "F0", 0},
    {"Empty", "", 0},
};

TEST(Utf8, AnswersTheLengthOfAValidSequenceOrNone)
{
    for (const Utf8Case& test : utf8_cases) {
        const Bytes bytes = hex_bytes(test.bytes);
        EXPECT_EQ(utf8_sequence(bytes.data(), bytes.data() + bytes.size()), test.length)
            << test.name << ": " << test.bytes;
    }
}

TEST(Utf8, DecodesAValidSequenceToItsCodePointAndLeavesTheCodeOfNone)
{
    for (const Utf8Case& test : utf8_cases) {
        const Bytes bytes = hex_bytes(test.bytes);
        unsigned code = 0xDEAD;
        EXPECT_EQ(utf8_decode(bytes.data(), bytes.data() + bytes.size(), code), test.length)
            << test.name;
        EXPECT_EQ(code, test.length == 0 ? 0xDEADU : test.code) << test.name << ": " << test.bytes;
    }
}

// Repairs a whole text sequence by sequence, as the forms that show a path do.
std::string repaired(const Bytes& bytes)
{
    std::string out;
    const unsigned char* p = bytes.data();
    const unsigned char* const end = p + bytes.size();
    while (p < end) {
        char form[utf8_most];
        char* const form_end = utf8_put_repaired(form, p, end);
        out.append(form, form_end);
    }
    return out;
}

TEST(Utf8, RepairKeepsValidCharactersAndReplacesEachByteOfNone)
{
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {
        {"61 C3 A9 E2 82 AC F0 9F 8E B9", "a\u00E9\u20AC\U0001F3B9"},
        {"61 FF 62",
         "a\uFFFD"
         "b"},
        {"C3", "\uFFFD"},  // cut by the end
        {"E2 82 41",
         "\uFFFD\uFFFD"
         "A"},                               // lead and continuation each replaced
        {"ED A0 80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"C0 AF", "\uFFFD\uFFFD"},           // overlong
    };
    for (const auto& test : cases)
        EXPECT_EQ(repaired(hex_bytes(test.bytes)), test.text) << test.bytes;
}

TEST(Utf8, EveryByteLaysDownTheCodePointOfItsOwnNumber)
{
    for (unsigned byte = 0; byte < 256; ++byte) {
        char form[utf8_most] = {};
        char* const end = latin1_put(form, static_cast<unsigned char>(byte));
        const Bytes bytes(form, end);
        unsigned code = 0xDEAD;
        // What it lays down is one valid sequence, and decodes to the byte's own number.
        EXPECT_EQ(utf8_decode(bytes.data(), bytes.data() + bytes.size(), code), bytes.size())
            << byte;
        EXPECT_EQ(code, byte);
        EXPECT_EQ(bytes.size(), byte < 0x80 ? 1U : 2U) << byte;
    }
    char form[utf8_most] = {};
    EXPECT_EQ(std::string(form, latin1_put(form, 0xE9)), "\u00E9");
    EXPECT_EQ(std::string(form, latin1_put(form, 0xFF)), "\u00FF");
}

}  // namespace
