// The section reader: whole records, across its blocks, from a file's descriptor and from a
// stream without one, and the end it makes of a section cut short or out of reach.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "format/section_reader.h"
#include "tests/temp_stream.h"

using namespace pcgdump;

namespace {

// Bytes that differ from their neighbours, so that a record read from the wrong place shows.
std::vector<std::uint8_t> pattern(std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Reads count records of size bytes at offset, through a block or a wide block, and expects
// each to be the file's bytes there, then no more than whole ones; checks that the outcome
// counts them, and the bytes of a record cut short. Answers how many records came.
std::size_t read_all(std::FILE* stream, const std::vector<std::uint8_t>& file, std::int32_t offset,
                     std::size_t size, std::int32_t count, bool wide = false)
{
    SectionBlock block{};
    const auto wide_block = std::make_unique<WideSectionBlock>();
    SectionReader reader;
    const PcgSection section{offset, 0};
    EXPECT_TRUE(wide ? start_section(reader, *wide_block, stream, section, size, count)
                     : start_section(reader, block, stream, section, size, count));
    std::size_t records = 0;
    while (const std::uint8_t* record = next_record(reader)) {
        const std::size_t at = static_cast<std::size_t>(offset) + records * size;
        EXPECT_LE(at + size, file.size());
        if (at + size > file.size()) break;
        EXPECT_EQ(std::vector<std::uint8_t>(record, record + size),
                  std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at),
                                            file.begin() + static_cast<std::ptrdiff_t>(at + size)))
            << "record " << records;
        ++records;
    }
    EXPECT_EQ(next_record(reader), nullptr);  // the end stays the end
    EXPECT_EQ(reader.outcome.read, static_cast<std::int32_t>(records));
    EXPECT_EQ(complete(reader.outcome), count <= 0 || records == static_cast<std::size_t>(count));
    // A record cut short keeps the bytes the file holds of it.
    const std::size_t at = static_cast<std::size_t>(offset) + records * size;
    const std::size_t left = at < file.size() ? file.size() - at : 0;
    const std::size_t partial = count > 0 && records < static_cast<std::size_t>(count) ? left : 0;
    EXPECT_EQ(reader.outcome.partial, partial < size ? partial : 0U);
    if (reader.outcome.partial > 0) {
        EXPECT_EQ(
            std::vector<std::uint8_t>(partial_record(reader),
                                      partial_record(reader) + reader.outcome.partial),
            std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at), file.end()));
    }
    return records;
}

TEST(SectionReader, HandsOutEveryRecordWholeAcrossItsBlocks)
{
    // 3000 records of 22 bytes and 500 of 164: more than one block each, records cut by the
    // blocks' edges.
    const std::vector<std::uint8_t> file = pattern(90000);
    const TempStream on_disk(file);
    EXPECT_EQ(read_all(on_disk.stream, file, 5, 22, 3000), 3000U);
    EXPECT_EQ(read_all(on_disk.stream, file, 88, 164, 500), 500U);
    EXPECT_EQ(read_all(on_disk.stream, file, 0, 10, 64), 64U);

    // A stream without a descriptor is read through the stream itself, to the same records.
#if defined(_WIN32)
    GTEST_SKIP() << "needs a stream over memory (fmemopen), which Windows's C library lacks";
#else
    std::vector<std::uint8_t> memory = file;
    std::FILE* const in_memory = fmemopen(memory.data(), memory.size(), "rb");
    ASSERT_NE(in_memory, nullptr);
    EXPECT_EQ(read_all(in_memory, file, 5, 22, 3000), 3000U);
    EXPECT_EQ(read_all(in_memory, file, 88, 164, 500), 500U);
    (void)std::fclose(in_memory);
#endif
}

TEST(SectionReader, AWideBlockHandsOutTheSameRecordsAndEndsTheSame)
{
    // More than one wide block each, records cut by the blocks' edges; a section cut short in
    // a later wide block, 44 bytes of its last record there.
    const std::vector<std::uint8_t> file = pattern(450000);
    const TempStream on_disk(file);
    EXPECT_EQ(read_all(on_disk.stream, file, 5, 22, 20000, true), 20000U);
    EXPECT_EQ(read_all(on_disk.stream, file, 88, 164, 2600, true), 2600U);
    EXPECT_EQ(read_all(on_disk.stream, file, 150000, 164, 5000, true), 1829U);
#if defined(_WIN32)
    GTEST_SKIP() << "needs a stream over memory (fmemopen), which Windows's C library lacks";
#else
    std::vector<std::uint8_t> memory = file;
    std::FILE* const in_memory = fmemopen(memory.data(), memory.size(), "rb");
    ASSERT_NE(in_memory, nullptr);
    EXPECT_EQ(read_all(in_memory, file, 5, 22, 20000, true), 20000U);
    EXPECT_EQ(read_all(in_memory, file, 150000, 164, 5000, true), 1829U);
    (void)std::fclose(in_memory);
#endif
}

TEST(SectionReader, EndsAfterTheLastWholeRecordOfASectionCutShort)
{
    const std::vector<std::uint8_t> file = pattern(100000);
    const TempStream on_disk(file);
    struct Case {
        const char* what;
        std::size_t size;     // of a record
        std::size_t records;  // that come whole
        std::int32_t offset;
        std::int32_t count;  // of records promised
    };
    const Case cases[] = {
        {"two and a half records left", 22, 2, 100000 - 55, 10},
        {"the end falls in a later block", 164, 426, 100000 - 70000, 1000},
        {"exactly the records promised", 22, 2, 100000 - 44, 2},
        {"less than a record left", 22, 0, 100000 - 21, 1},
        {"a section beyond the end of the file", 22, 0, 200000, 3},
        {"nothing promised", 22, 0, 0, 0},
        {"a negative count", 22, 0, 0, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read_all(on_disk.stream, file, c.offset, c.size, c.count), c.records);
    }
}

TEST(SectionReader, AFailedSeekEndsASectionThatPromisedRecords)
{
    const TempStream on_disk(pattern(100));
    SectionBlock block{};
    SectionReader reader;
    EXPECT_FALSE(start_section(reader, block, on_disk.stream, PcgSection{-1, 0}, 22, 1));
    EXPECT_FALSE(reader.outcome.reached);
    EXPECT_FALSE(complete(reader.outcome));
    // With nothing to read, no seek is made, and nothing fails.
    EXPECT_TRUE(start_section(reader, block, on_disk.stream, PcgSection{-1, 0}, 22, 0));
    EXPECT_EQ(next_record(reader), nullptr);
    EXPECT_TRUE(complete(reader.outcome));
}

TEST(SectionReader, TwoReadersWithBlocksOfTheirOwnAreLiveAtOnce)
{
    const std::vector<std::uint8_t> file = pattern(60000);
    const TempStream first(file);
    const TempStream second(file);
    SectionBlock blocks[2]{};
    SectionReader readers[2];
    ASSERT_TRUE(start_section(readers[0], blocks[0], first.stream, PcgSection{0, 0}, 164, 300));
    ASSERT_TRUE(start_section(readers[1], blocks[1], second.stream, PcgSection{164, 0}, 164, 299));
    // The second reader starts a record later: from the second record of the first on, both
    // hand out the same bytes, each from its own block.
    ASSERT_NE(next_record(readers[0]), nullptr);
    for (int index = 1; index < 300; ++index) {
        const std::uint8_t* const first_record = next_record(readers[0]);
        const std::uint8_t* const second_record = next_record(readers[1]);
        ASSERT_NE(first_record, nullptr);
        ASSERT_NE(second_record, nullptr);
        EXPECT_NE(first_record, second_record);
        const std::vector<std::uint8_t> expected(file.begin() + std::ptrdiff_t{index} * 164,
                                                 file.begin() + std::ptrdiff_t{index + 1} * 164);
        ASSERT_EQ(std::vector<std::uint8_t>(first_record, first_record + 164), expected) << index;
        ASSERT_EQ(std::vector<std::uint8_t>(second_record, second_record + 164), expected) << index;
    }
    EXPECT_TRUE(complete(readers[0].outcome));
    EXPECT_TRUE(complete(readers[1].outcome));
}

TEST(SectionReader, TheTailAfterTheRecordsIsOneRecordOfItsOwnSizeAndItsShortReadShows)
{
    // Two records of 10 bytes and a tail of 5, of which the file holds 3.
    const std::vector<std::uint8_t> file = pattern(23);
    const TempStream on_disk(file);
    SectionBlock block{};
    SectionReader reader;
    ASSERT_TRUE(start_section(reader, block, on_disk.stream, PcgSection{0, 25}, 10, 2));
    ASSERT_NE(next_record(reader), nullptr);
    ASSERT_NE(next_record(reader), nullptr);
    continue_section(reader, 5, 1);
    EXPECT_EQ(next_record(reader), nullptr);
    EXPECT_FALSE(complete(reader.outcome));
    EXPECT_EQ(reader.outcome.read, 2);
    EXPECT_EQ(reader.outcome.partial, 3U);
    EXPECT_EQ(partial_record(reader)[0], file[20]);
}

TEST(SectionReader, ReadsTheBytesBehindASectionsLastWholeRecordAsItsTail)
{
    struct Case {
        const char* what;
        std::size_t file_size;
        PcgSection section;  // of records of 10 bytes
        std::size_t promised;
        std::size_t came;
        bool whole;
    };
    const Case cases[] = {
        {"five bytes behind two records", 30, {0, 25}, 5, 5, true},
        {"a tail the file cuts to three bytes", 23, {0, 25}, 5, 3, false},
        {"seven bytes and no whole record", 30, {4, 7}, 7, 7, true},
        {"records and no tail", 30, {0, 20}, 0, 0, true},
        {"a negative size", 30, {0, -5}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> file = pattern(c.file_size);
        const TempStream on_disk(file);
        SectionBlock block{};
        SectionReader reader;
        const std::int32_t count = section_count(c.section, 10);
        ASSERT_TRUE(start_section(reader, block, on_disk.stream, c.section, 10, count));
        for (std::int32_t i = 0; i < count; ++i) ASSERT_NE(next_record(reader), nullptr);
        EXPECT_EQ(section_tail_size(c.section, 10), c.promised);
        const SectionTail tail = read_section_tail(reader, on_disk.stream, c.section, 10, count);
        EXPECT_EQ(tail.size, c.came);
        EXPECT_EQ(tail.whole, c.whole);
        EXPECT_EQ(complete(reader.outcome), c.whole);
        const auto from = static_cast<std::ptrdiff_t>(c.section.offset) +
                          std::ptrdiff_t{count > 0 ? count : 0} * 10;
        EXPECT_EQ(
            std::vector<std::uint8_t>(tail.bytes, tail.bytes + tail.size),
            std::vector<std::uint8_t>(file.begin() + from,
                                      file.begin() + from + static_cast<std::ptrdiff_t>(c.came)));
    }
}

}  // namespace

namespace {

// Reads the records of a section with skips between them, each pair {take, skip}, and expects
// every record taken to be the file's at its index, and the count read to include the skipped.
void read_skipping(std::FILE* stream, const std::vector<std::uint8_t>& file, std::size_t size,
                   std::int32_t count, const std::vector<std::pair<int, int>>& steps)
{
    SectionBlock block{};
    SectionReader reader;
    ASSERT_TRUE(start_section(reader, block, stream, PcgSection{3, 0}, size, count));
    std::int32_t index = 0;
    for (const auto& [take, skip] : steps) {
        for (int i = 0; i < take; ++i, ++index) {
            const std::uint8_t* const record = next_record(reader);
            ASSERT_NE(record, nullptr) << "record " << index;
            const std::size_t at = 3 + static_cast<std::size_t>(index) * size;
            EXPECT_EQ(
                std::vector<std::uint8_t>(record, record + size),
                std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(at),
                                          file.begin() + static_cast<std::ptrdiff_t>(at + size)))
                << "record " << index << " after a skip";
        }
        skip_records(reader, skip);
        index += skip;
        EXPECT_EQ(reader.outcome.read, index);
    }
}

}  // namespace

TEST(SectionReader, SkippedRecordsAreNotReadAndTheNextIsTheOneBehindThem)
{
    // 164-byte records across blocks of 16 KiB: skips within the block, across its edge with a
    // record cut by it, and over many blocks, then the last records.
    const std::vector<std::uint8_t> file = pattern(200000);
    const std::vector<std::pair<int, int>> steps = {{1, 2}, {3, 95}, {1, 500},
                                                    {2, 1}, {0, 0},  {10, 0}};
    const TempStream on_disk(file);
    read_skipping(on_disk.stream, file, 164, 1200, steps);
#if !defined(_WIN32)
    std::vector<std::uint8_t> memory = file;
    std::FILE* const in_memory = fmemopen(memory.data(), memory.size(), "rb");
    ASSERT_NE(in_memory, nullptr);
    read_skipping(in_memory, file, 164, 1200, steps);
    (void)std::fclose(in_memory);
#endif
}
