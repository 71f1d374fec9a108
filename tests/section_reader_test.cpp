// The section reader: whole records, across its blocks, from a file's descriptor and from a
// stream without one, and the end it makes of a section cut short or out of reach.
#include <cstdint>
#include <cstdio>
#include <string>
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

// Reads count records of size bytes at offset and expects each to be the file's bytes there,
// then no more than whole answers: how many records came.
std::size_t read_all(std::FILE* stream, const std::vector<std::uint8_t>& file, std::int32_t offset,
                     std::size_t size, std::int32_t count)
{
    SectionReader reader;
    EXPECT_TRUE(start_section(reader, stream, PcgSection{offset, 0}, size, count));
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
    std::vector<std::uint8_t> memory = file;
    std::FILE* const in_memory = fmemopen(memory.data(), memory.size(), "rb");
    ASSERT_NE(in_memory, nullptr);
    EXPECT_EQ(read_all(in_memory, file, 5, 22, 3000), 3000U);
    EXPECT_EQ(read_all(in_memory, file, 88, 164, 500), 500U);
    (void)std::fclose(in_memory);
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
    SectionReader reader;
    EXPECT_FALSE(start_section(reader, on_disk.stream, PcgSection{-1, 0}, 22, 1));
    // With nothing to read, no seek is made, and nothing fails.
    EXPECT_TRUE(start_section(reader, on_disk.stream, PcgSection{-1, 0}, 22, 0));
    EXPECT_EQ(next_record(reader), nullptr);
}

}  // namespace
