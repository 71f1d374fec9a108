// The hexadecimal bytes that the drum kit listing prints behind its labels.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_platform.h"

#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

// What print_hex_bytes wrote on standard output, through stdio.
std::string printed(const std::vector<std::uint8_t>& bytes, std::uint16_t count)
{
    testing::internal::CaptureStdout();
    print_hex_bytes(bytes.data(), count);
    // The text may still sit in stdio's buffer, so it is pushed out before the capture is read.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(HexBytes, TwoUpperCaseDigitsAndABlankPerByte)
{
    SKIP_WITHOUT_GTEST_STDOUT_CAPTURE();
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint16_t count;
        const char* text;
    };
    // The bytes 0A and 09 keep their leading zero, and 80 and FF stay two digits wide, without a
    // sign extending them. A count of 0 prints nothing although there are bytes.
    const Case cases[] = {
        {{0x12, 0x34}, 0, ""},
        {{0x00}, 1, "00 "},
        {{0x0A, 0xFF, 0x7F, 0x80, 0x09}, 5, "0A FF 7F 80 09 "},
        {{0xab, 0xcd, 0xef}, 2, "AB CD "},  // only count bytes
    };
    for (const Case& c : cases) EXPECT_EQ(printed(c.bytes, c.count), c.text) << c.count;
}

TEST(HexBytes, CountsBeyondEightBits)
{
    SKIP_WITHOUT_GTEST_STDOUT_CAPTURE();
    // 258 is 0x102: a count cut to eight bits would be 2 and print 6 characters instead of 774.
    const std::vector<std::uint8_t> bytes(258, 0x5C);
    std::string text;
    for (int i = 0; i < 258; ++i) text += "5C ";
    EXPECT_EQ(printed(bytes, 258), text);
}

}  // namespace
