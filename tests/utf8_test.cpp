// The one UTF-8 check: the length of the sequence at the start of a text, or 0 where the bytes
// there are none, for each form of sequence and each way one goes wrong.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "output/utf8.h"
#include "tests/pcg_image.h"

using namespace pcgdump;

namespace {

struct Utf8Case {
    const char* name;
    const char* bytes;   // as hex_bytes reads them
    std::size_t length;  // what the check answers at the first byte
};

const Utf8Case utf8_cases[] = {
    {"Ascii", "41", 1},
    {"Nul", "00", 1},
    {"Delete", "7F", 1},
    {"TwoBytesLowest", "C2 80", 2},
    {"TwoBytesHighest", "DF BF", 2},
    {"LatinSmallEWithAcute", "C3 A9 41", 2},
    {"ThreeBytes", "E2 82 AC", 3},
    {"ThreeBytesLowest", "E0 A0 80", 3},
    {"LastBeforeSurrogates", "ED 9F BF", 3},
    {"FirstAfterSurrogates", "EE 80 80", 3},
    {"ReplacementCharacter", "EF BF BD", 3},
    {"FourBytesLowest", "F0 90 80 80", 4},
    {"HighestCodePoint", "F4 8F BF BF", 4},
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

}  // namespace
