// The new-song template: every byte of a new song and of the song area, and nothing beyond.
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A new song as its layout gives it, byte by byte.
Bytes expected_new_song()
{
    // Starts from zeros because the assignments below leave gaps: bytes 50, 51, 63, 92, 285 to
    // 290, 294 and 295 are never set here and are expected to be 0.
    Bytes song(296, 0);
    for (std::size_t i = 0; i < 16; ++i) {
        song[i] = static_cast<std::uint8_t>(i);
        song[16 + i] = 3;
        song[32 + i] = 13;
    }
    song[48] = 19;
    song[49] = 90;
    song[52] = 255;
    // The array has 11 bytes with its NUL, but only 10 are copied, two trailing spaces included.
    // Byte 63 stays 0 from the fill and so ends the name.
    const char name[] = "New Song  ";
    for (std::size_t i = 0; i < 10; ++i) song[53 + i] = static_cast<std::uint8_t>(name[i]);
    // These 28 bytes take 64 to 91, leaving byte 92 as a zero before the rows.
    const Bytes defaults = {0x01, 0x13, 0x64, 0x64, 0x64, 0x64, 0x44, 0x44, 0x3F, 0x12,
                            0x00, 0x1F, 0x3C, 0x3E, 0x00, 0xFF, 0xFD, 0x00, 0x00, 0x63,
                            0x0A, 0x03, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00};
    for (std::size_t i = 0; i < defaults.size(); ++i) song[64 + i] = defaults[i];
    // Row r starts at 93 + 12 * r, so the last, r = 15, covers 273 to 284. Its number, counted
    // from 1, stands in both its first and its last byte.
    for (int r = 0; r < 16; ++r) {
        const std::uint8_t n = static_cast<std::uint8_t>(r + 1);
        const Bytes row = {n, 127, 0, 0, 15, 34, 127, 0, 127, 1, 143, n};
        for (std::size_t b = 0; b < row.size(); ++b)
            song[93 + 12 * static_cast<std::size_t>(r) + b] = row[b];
    }
    song[291] = 99;
    song[292] = 1;
    song[293] = 2;
    return song;
}

// Bytes held before a routine runs: all ones, all zeros, or a pattern of both.
const std::uint8_t fills[] = {0xFF, 0x00, 0x5A};

// The guard bytes stand on both sides of the buffer under test. No byte of the expected song or
// tables equals 0xC3, so a template byte written out of bounds shows up.
constexpr std::size_t guard = 16;
constexpr std::uint8_t guard_byte = 0xC3;

// The sizes are constants; the test pins them to the layout, so each comparison is known.
TEST(NewSong, LayoutSizes)
{
    // cppcheck-suppress knownConditionTrueFalse
    EXPECT_EQ(song_record_size, 296);
    // Ten songs of 296 bytes, 100 pairs and 271 words of two bytes each: 2960 + 200 + 542 = 3702.
    EXPECT_EQ(song_area_size, 3702);
    EXPECT_EQ(pair_table_offset, 2960);
    EXPECT_EQ(word_table_offset, 3160);
    // cppcheck-suppress knownConditionTrueFalse
    EXPECT_EQ(new_song_defaults_size, 28);
}

TEST(NewSong, DefaultsTable)
{
    const Bytes expected = {0x01, 0x13, 0x64, 0x64, 0x64, 0x64, 0x44, 0x44, 0x3F, 0x12,
                            0x00, 0x1F, 0x3C, 0x3E, 0x00, 0xFF, 0xFD, 0x00, 0x00, 0x63,
                            0x0A, 0x03, 0x00, 0x04, 0x04, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(new_song_defaults, new_song_defaults + new_song_defaults_size), expected);
}

TEST(NewSong, EveryByteWhateverTheBufferHeldAndNoneBeyond)
{
    const Bytes expected = expected_new_song();
    // One fill could hide a skipped byte that already held the right value: byte 52 should be 255,
    // which the 0xFF fill supplies by itself, but the 0x00 fill exposes it.
    for (std::uint8_t fill : fills) {
        Bytes buffer(guard + 296 + guard, guard_byte);
        std::memset(buffer.data() + guard, fill, 296);
        init_new_song(buffer.data() + guard);
        EXPECT_EQ(Bytes(buffer.begin() + guard, buffer.begin() + guard + 296), expected)
            << "fill " << int(fill);
        for (std::size_t i = 0; i < guard; ++i) {
            EXPECT_EQ(buffer[i], guard_byte) << "before the song, fill " << int(fill);
            EXPECT_EQ(buffer[guard + 296 + i], guard_byte) << "after the song, fill " << int(fill);
        }
    }
}

TEST(NewSong, ClearsTheZeroBytesOfAFullBuffer)
{
    std::uint8_t song[296];
    std::memset(song, 0xFF, sizeof song);
    init_new_song(song);
    // Bytes 74 to 91 in this list are the zeros inside the defaults, at 64 plus their index: index
    // 10 gives 74, index 27 gives 91. The others lie outside the defaults and the rows.
    for (int at :
         {50, 51, 63, 285, 286, 287, 288, 289, 290, 294, 295, 92, 74, 78, 81, 82, 86, 89, 90, 91})
        EXPECT_EQ(song[at], 0) << at;
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(song[93 + 12 * r + 2], 0) << "row " << r;
        EXPECT_EQ(song[93 + 12 * r + 3], 0) << "row " << r;
    }
    for (int at = 16; at < 32; ++at) EXPECT_EQ(song[at], 3) << at;
}

TEST(NewSong, FirstAndLastRowsAndTheName)
{
    std::uint8_t song[296];
    std::memset(song, 0xFF, sizeof song);
    init_new_song(song);
    EXPECT_EQ(Bytes(song + 93, song + 105), (Bytes{1, 127, 0, 0, 15, 34, 127, 0, 127, 1, 143, 1}));
    EXPECT_EQ(Bytes(song + 273, song + 285),
              (Bytes{16, 127, 0, 0, 15, 34, 127, 0, 127, 1, 143, 16}));
    EXPECT_EQ(std::memcmp(song + 53, "New Song  ", 10), 0);
    // A NUL among the ten bytes would cut the name short for a reader of C strings.
    EXPECT_EQ(std::memchr(song + 53, 0, 10), nullptr);
    // The name's bytes read as a C string: it ends at the NUL of byte 63.
    const char* name = reinterpret_cast<const char*>(song + 53);  // NOLINT(*-reinterpret-cast)
    EXPECT_STREQ(name, "New Song  ");
}

TEST(PairEntry, WritesTwoBytes)
{
    // The call gets the second byte, so the 0xAA on either side shows a write outside the entry.
    std::uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    init_pair_entry(buffer + 1);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{0xAA, 19, 1, 0xAA}));
}

TEST(SongArea, EveryByteWhateverTheBufferHeldAndNoneBeyond)
{
    const Bytes song = expected_new_song();
    Bytes expected;
    // The ten songs are identical; none carries its own position in the area.
    for (int k = 0; k < 10; ++k) expected.insert(expected.end(), song.begin(), song.end());
    for (int j = 0; j < 100; ++j) expected.insert(expected.end(), {19, 1});
    for (int w = 0; w < 271; ++w) expected.insert(expected.end(), {0x3C, 0x12});
    // Checks the hand-built expectation itself, and stops the test before any comparison if its
    // pieces do not add up.
    ASSERT_EQ(expected.size(), 3702u);

    for (std::uint8_t fill : fills) {
        Bytes buffer(guard + 3702 + guard, guard_byte);
        std::memset(buffer.data() + guard, fill, 3702);
        init_song_area(buffer.data() + guard);
        EXPECT_EQ(Bytes(buffer.begin() + guard, buffer.begin() + guard + 3702), expected)
            << "fill " << int(fill);
        for (std::size_t i = 0; i < guard; ++i) {
            EXPECT_EQ(buffer[i], guard_byte) << "before the area, fill " << int(fill);
            EXPECT_EQ(buffer[guard + 3702 + i], guard_byte) << "after the area, fill " << int(fill);
        }
    }
}

TEST(SongArea, OffsetsOfTheLastSongAndTheTables)
{
    Bytes area(3702, 0xFF);
    init_song_area(area.data());
    // Song 9 begins at 2664: its index bytes, its name and its last row's number.
    EXPECT_EQ(area[2664], 0);
    // Offsets within a song are added to 9 * 296 = 2664; the name, for one, is at 2664 + 53 =
    // 2717.
    EXPECT_EQ(area[2664 + 15], 15);
    EXPECT_EQ(std::memcmp(area.data() + 2717, "New Song  ", 10), 0);
    EXPECT_EQ(area[2727], 0);
    EXPECT_EQ(area[2664 + 284], 16);
    EXPECT_EQ(area[2664 + 293], 2);
    EXPECT_EQ(area[2959], 0);
    // The pair table, first and last entries.
    EXPECT_EQ(area[2960], 19);
    EXPECT_EQ(area[2961], 1);
    // Entry 99 is at 2960 + 2 * 99 = 3158, and its second byte is the last before the word table.
    EXPECT_EQ(area[3158], 19);
    EXPECT_EQ(area[3159], 1);
    // The word table, first and last words.
    EXPECT_EQ(area[3160], 0x3C);
    EXPECT_EQ(area[3161], 0x12);
    // Word 270 is at 3160 + 2 * 270 = 3700, so it ends exactly with the area.
    EXPECT_EQ(area[3700], 0x3C);
    EXPECT_EQ(area[3701], 0x12);
}

}  // namespace
