// The header checks of the other file kinds and the 16-byte header stamp.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/temp_stream.h"
#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The text's bytes, then zeros up to size bytes in all.
Bytes file_of(const std::string& start, std::size_t size)
{
    Bytes bytes(start.begin(), start.end());
    // A size below the text's length cuts the text instead of padding it.
    bytes.resize(size, 0);
    return bytes;
}

struct Check {
    const char* name;
    int (*check)(std::FILE*, std::uint8_t*);
    // How many bytes the check reads into the caller's buffer, which must have room for them.
    std::size_t length;
};

const Check checks[] = {
    {"has_magic_32a", has_magic_32a, 32},
    {"has_magic_32b", has_magic_32b, 32},
    {"has_magic_16a", has_magic_16a, 16},
    {"has_magic_16b", has_magic_16b, 16},
};

TEST(HeaderChecks, AnswerByHeaderLengthAndMagic)
{
    struct Case {
        const char* what;
        Bytes file;
        // One answer for both 32-byte checks and one for both 16-byte checks. They part where a
        // file's length lies between the two: 31 bytes are too few for the long header but enough
        // for the short one.
        int answer_32, answer_16;
    };
    // The magic with a NUL passes its length of 4 to std::string, which would otherwise stop at
    // the NUL and hold only "KO".
    const Case cases[] = {
        {"31 bytes", file_of("KORG", 31), 0, 1},
        {"16 bytes", file_of("KORG", 16), 0, 1},
        {"15 bytes", file_of("KORG", 15), 0, 0},
        {"32 bytes", file_of("KORG", 32), 1, 1},
        {"other bytes after the magic", file_of("KORG\xFF\x01zz", 40), 1, 1},
        {"lower case", file_of("korg", 32), 0, 0},
        {"one byte off", file_of("KORH", 32), 0, 0},
        {"a NUL inside the magic", file_of(std::string("KO\0G", 4), 32), 0, 0},
        {"the magic late", file_of(" KORG", 32), 0, 0},
        {"empty", Bytes{}, 0, 0},
    };
    for (const Case& c : cases) {
        for (const Check& k : checks) {
            TempStream f(c.file);
            std::uint8_t header[32] = {};
            const int expected = k.length == 32 ? c.answer_32 : c.answer_16;
            EXPECT_EQ(k.check(f.stream, header), expected) << k.name << ": " << c.what;
        }
    }
}

TEST(HeaderChecks, LeaveTheBytesReadAndTheStreamAfterThem)
{
    // The file is longer than either header, so a stream left at its end would not pass for one
    // left just behind the header.
    Bytes file = file_of("KORG", 48);
    for (std::size_t i = 4; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i);
    for (const Check& k : checks) {
        TempStream f(file);
        // Eight bytes more than the longest header, so that the byte behind it can be looked at
        // for every check.
        std::uint8_t header[40];
        // The file's numbered bytes end at 47 and the magic is ASCII, so 0xEE cannot come from the
        // file: finding it behind the header proves that nothing was written there.
        std::memset(header, 0xEE, sizeof header);
        EXPECT_EQ(k.check(f.stream, header), 1) << k.name;
        EXPECT_EQ(Bytes(header, header + k.length), Bytes(file.begin(), file.begin() + k.length))
            << k.name;
        EXPECT_EQ(header[k.length], 0xEE) << k.name << ": read one byte too many";
        EXPECT_EQ(std::ftell(f.stream), static_cast<long>(k.length)) << k.name;
    }
}

TEST(HeaderChecks, ReadFromTheStartWhereverTheStreamStands)
{
    for (const Check& k : checks) {
        TempStream f(file_of("KORG", 32));
        // From offset 20 only 12 of the 32 bytes are left, too few even for the short checks, so
        // each has to go back to the start.
        std::fseek(f.stream, 20, SEEK_SET);
        std::uint8_t header[32] = {};
        EXPECT_EQ(k.check(f.stream, header), 1) << k.name;
        EXPECT_EQ(header[0], 'K') << k.name;
    }
}

TEST(HeaderChecks, NoStreamAnswersZeroAndLeavesTheBuffer)
{
    for (const Check& k : checks) {
        std::uint8_t header[32];
        std::memset(header, 0xAA, sizeof header);
        EXPECT_EQ(k.check(nullptr, header), 0) << k.name;
        // Any change from 0xAA would mean that the buffer was cleared or written before the stream
        // was looked at.
        for (std::uint8_t b : header) EXPECT_EQ(b, 0xAA) << k.name;
    }
}

TEST(HeaderStamp, WritesExactlySixteenBytes)
{
    std::uint8_t buffer[20];
    std::memset(buffer, 0xFF, sizeof buffer);
    stamp_short_header(buffer);
    // The stamp begins with the four letters of the magic. The last four bytes keep the 0xFF they
    // were filled with, which shows that the writing stops at sixteen.
    const Bytes expected = {0x4B, 0x4F, 0x52, 0x47, 0x39, 0x00, 0x01, 0x00, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(Bytes(buffer, buffer + sizeof buffer), expected);
}

TEST(HeaderStamp, AStampedFilePassesTheShortChecks)
{
    std::uint8_t stamp[16];
    stamp_short_header(stamp);
    for (const Check& k : checks) {
        // The file is the bare stamp, so the 32-byte checks find half of what they need and answer
        // 0 although the magic is right.
        TempStream f(Bytes(stamp, stamp + sizeof stamp));
        std::uint8_t header[32] = {};
        EXPECT_EQ(k.check(f.stream, header), k.length == 16 ? 1 : 0) << k.name;
    }
}

}  // namespace
