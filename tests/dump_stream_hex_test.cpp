// The hexadecimal dump of stream bytes, read back from standard output.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_platform.h"

#include "tests/temp_stream.h"
#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Answers what dump_stream_hex prints for the stream and count, through the output layer.
std::string dump_of(std::FILE* stream, std::uint16_t count)
{
    // The capture has to begin before the dump and is ended by fetching the text, so each call
    // returns the output of its own dump.
    testing::internal::CaptureStdout();
    dump_stream_hex(stream, count);
    // Flushing here makes a failed write count as a test failure. It is EXPECT and not ASSERT
    // because a fatal assertion cannot be used in a function that returns a value.
    EXPECT_EQ(std::fflush(stdout), 0);
    return testing::internal::GetCapturedStdout();
}

// Answers n bytes that count up from the given value; past 0xFF the cast would start again at
// 0x00.
Bytes counting(int from, int n)
{
    Bytes bytes;
    for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(from + i));
    return bytes;
}

// Twenty bytes are one full line of 16 and a rest of 4. The line end belongs to the sixteenth
// byte, so the rest has none.
TEST(DumpStreamHex, SixteenToALineThenAPartialLineWithoutLineEnd)
{
    SKIP_WITHOUT_GTEST_STDOUT_CAPTURE();
    TempStream f(counting(0x00, 20));
    EXPECT_EQ(dump_of(f.stream, 20),
              "0000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
              "0010: 10 11 12 13");
}

// A count that fills its line exactly ends after the line end, with no position for a next line,
// although the stream still holds four bytes.
TEST(DumpStreamHex, CountsOfSixteenAndZero)
{
    SKIP_WITHOUT_GTEST_STDOUT_CAPTURE();
    TempStream sixteen(counting(0x00, 20));
    EXPECT_EQ(dump_of(sixteen.stream, 16),
              "0000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n");
    TempStream zero(counting(0x00, 20));
    EXPECT_EQ(dump_of(zero.stream, 0), "");
    // A count of 0 must also leave the stream where it was, not just print nothing.
    EXPECT_EQ(std::ftell(zero.stream), 0);
}

// Bytes from 0x80 up would print as more than two digits if they were widened as signed values.
TEST(DumpStreamHex, UpperCaseDigitsOfEveryByte)
{
    SKIP_WITHOUT_GTEST_STDOUT_CAPTURE();
    TempStream f(Bytes{0xAB, 0xFF, 0x7F, 0x80, 0xC0});
    EXPECT_EQ(dump_of(f.stream, 5), "0000: AB FF 7F 80 C0");
}

// The count is an upper limit: a stream that ends sooner ends the dump without filler or message.
TEST(DumpStreamHex, StopsAtTheEndOfTheStream)
{
    SKIP_WITHOUT_GTEST_STDOUT_CAPTURE();
    TempStream three(Bytes{0xAA, 0xBB, 0xCC});
    EXPECT_EQ(dump_of(three.stream, 20), "0000: AA BB CC");

    // The last byte ends a line: no position follows for a line without bytes.
    TempStream sixteen(counting(0xF0, 16));
    EXPECT_EQ(dump_of(sixteen.stream, 40),
              "0000: F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF\n");

    TempStream empty(Bytes{});
    EXPECT_EQ(dump_of(empty.stream, 5), "");
}

// The stream stands at position 5 here, and the dump labels its first line with that position
// rather than with 0.
TEST(DumpStreamHex, LinesStartAtTheStreamsPosition)
{
    SKIP_WITHOUT_GTEST_STDOUT_CAPTURE();
    TempStream f(counting(0x40, 3), 5);
    EXPECT_EQ(dump_of(f.stream, 3), "0005: 40 41 42");
}

// Positions have at least four digits and take more when needed.
TEST(DumpStreamHex, FiveDigitPositions)
{
    SKIP_WITHOUT_GTEST_STDOUT_CAPTURE();
    TempStream f(Bytes{0xDE, 0xAD, 0xBE}, 0x12345);
    EXPECT_EQ(dump_of(f.stream, 3), "12345: DE AD BE");

    // A dump that crosses from four digits to five.
    TempStream crossing(counting(0x00, 20), 0xFFF8);
    // Lines hold 16 bytes from wherever the dump began and are not aligned to multiples of 16:
    // 0xFFF8 + 0x10 is 0x10008.
    EXPECT_EQ(dump_of(crossing.stream, 20),
              "FFF8: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
              "10008: 10 11 12 13");
}

TEST(DumpStreamHex, APositionTheStreamCannotTellPrintsAsItAnswers)
{
    SKIP_WITHOUT_GTEST_STDOUT_CAPTURE();
#if defined(_WIN32)
    GTEST_SKIP() << "needs a stream over a pipe that cannot tell its position; Windows's pipes "
                    "answer one";
#else
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "AB", 2), 2);
    // The writing end must be closed before the dump. Four bytes are asked for and two are there,
    // so with the end open the read would wait forever instead of meeting the end of the stream.
    close(ends[1]);
    std::FILE* stream = fdopen(ends[0], "rb");
    ASSERT_NE(stream, nullptr);
    // A pipe has no position: the stream answers -1, printed as a 32-bit number.
    EXPECT_EQ(dump_of(stream, 4), "FFFFFFFF: 41 42");
    // Closing the stream also closes the reading end, which fdopen handed over to it.
    std::fclose(stream);
#endif
}

}  // namespace
