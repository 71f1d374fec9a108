// The header reader, the name reader and the program labels, called directly.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "format/pcg_format.h"
#include "listing/listing.h"
#include "tests/pcg_image.h"

namespace {

// An open stream over a temporary file with these bytes.
struct OpenFile {
    TempFile file;
    std::FILE* stream;
    explicit OpenFile(const Bytes& bytes) : file(bytes), stream(std::fopen(file.path().c_str(), "rb")) {}
    ~OpenFile() { std::fclose(stream); }
};

TEST(IsPcgFile, AcceptsAnyHeaderThatBeginsWithTheMagic)
{
    PcgImage image;
    image.put8(4, 0xFF);  // anything after the four magic bytes
    OpenFile f(image.bytes);
    PcgHeader header{};
    EXPECT_EQ(is_pcg_file(f.stream, &header), 1);
    EXPECT_EQ(header.bytes[4], 0xFF);
    EXPECT_EQ(pcg_section(header, names_entry).size, 0);
}

TEST(IsPcgFile, RejectsShortFilesOtherMagicAndNoStream)
{
    Bytes short_header = PcgImage().bytes;
    short_header.pop_back();  // 87 bytes
    Bytes lower = PcgImage().bytes;
    lower[0] = 'k';
    lower[1] = 'o';
    lower[2] = 'r';
    lower[3] = 'g';
    Bytes nul_in_magic = PcgImage().bytes;
    nul_in_magic[2] = 0;
    for (const Bytes& bytes : {short_header, lower, nul_in_magic, Bytes{}}) {
        OpenFile f(bytes);
        PcgHeader header{};
        EXPECT_EQ(is_pcg_file(f.stream, &header), 0) << bytes.size() << " bytes";
    }
    PcgHeader header{};
    EXPECT_EQ(is_pcg_file(nullptr, &header), 0);
}

TEST(IsPcgFile, ReadsFromTheStartWhereverTheStreamStands)
{
    OpenFile f(PcgImage().bytes);
    std::fseek(f.stream, 40, SEEK_SET);
    PcgHeader header{};
    EXPECT_EQ(is_pcg_file(f.stream, &header), 1);
}

TEST(PcgSection, ReadsSignedLittleEndianOffsetAndSize)
{
    PcgImage image;
    image.section(names_entry, 0x01020304, -1);
    image.section(drums_entry, INT32_MIN, INT32_MAX);
    image.section(programs_entry, 88, 164);
    PcgHeader header{};
    std::copy(image.bytes.begin(), image.bytes.begin() + pcg_header_size, header.bytes);
    EXPECT_EQ(pcg_section(header, names_entry).offset, 0x01020304);
    EXPECT_EQ(pcg_section(header, names_entry).size, -1);
    EXPECT_EQ(pcg_section(header, drums_entry).offset, INT32_MIN);
    EXPECT_EQ(pcg_section(header, drums_entry).size, INT32_MAX);
    EXPECT_EQ(pcg_section(header, programs_entry).offset, 88);
    EXPECT_EQ(pcg_section(header, programs_entry).size, 164);
}

TEST(SectionCount, IsTheFullQuotientTruncatedTowardZero)
{
    struct Case {
        std::int32_t size, record, count;
    };
    const Case cases[] = {
        {0, 10, 0},          {25, 10, 2},           {-1, 22, 0},
        {-25, 10, -2},       {22 * 32768, 22, 32768}, {INT32_MAX, 10, 214748364},
        {INT32_MIN, 10, -214748364},
    };
    for (const Case& c : cases)
        EXPECT_EQ(section_count(PcgSection{0, c.size}, c.record), c.count) << c.size << "/" << c.record;
}

TEST(DrumEntry, FieldsTakenByBytePosition)
{
    struct Case {
        const char* bytes;  // the leading bytes; the rest of the 22 are zero
        int sound_plus_one, key, pan, ex_code, level_offset, d_value, cd_pair;
    };
    const Case cases[] = {
        {"", 0, 0, 0, 0, 0, 0, 0x00},
        {"0C 00 24 2F 00 7F FE 10 03 12", 12, 36, 15, 1, -2, 3, 0x12},
        {"01 00", 1, 0, 0, 0, 0, 0, 0x00},
        {"00 01 FF FF 00 00 80 00 80 AF", 256, 255, 31, 7, -128, -128, 0xAF},
        {"FF FF 00 E0 FF FF 7F FF 7F", 0xFFFF, 0, 0, 7, 127, 127, 0x00},
    };
    for (const Case& c : cases) {
        Bytes bytes = hex_bytes(c.bytes);
        bytes.resize(drum_entry_size, 0);
        DrumEntry entry{};
        std::copy(bytes.begin(), bytes.end(), entry.bytes);
        EXPECT_EQ(sound_plus_one(entry), c.sound_plus_one) << c.bytes;
        EXPECT_EQ(key(entry), c.key) << c.bytes;
        EXPECT_EQ(pan(entry), c.pan) << c.bytes;
        EXPECT_EQ(ex_code(entry), c.ex_code) << c.bytes;
        EXPECT_EQ(level_offset(entry), c.level_offset) << c.bytes;
        EXPECT_EQ(d_value(entry), c.d_value) << c.bytes;
        EXPECT_EQ(cd_pair(entry), c.cd_pair) << c.bytes;
    }
}

TEST(ReadProgramName, TerminatesTheNameAndFailsOnAShortRecord)
{
    OpenFile f(hex_bytes("41 42 43 44 00 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53"));
    char name[11];
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(read_program_name(f.stream, name), 1);
    EXPECT_STREQ(name, "ABCD");  // a NUL in the middle ends the name
    EXPECT_EQ(name[10], '\0');
    EXPECT_EQ(read_program_name(f.stream, name), 0);  // only 9 bytes left
}

TEST(ProgramLabel, NumbersBanksAndProgramsThenTheDrumPrograms)
{
    struct Case {
        std::int32_t index;
        const char* label;
    };
    const Case cases[] = {
        {0, "D11"},  {7, "D18"},  {8, "D21"},  {9, "D22"},  {63, "D88"},
        {64, "Dr7"}, {65, "Dr8"}, {66, "Dr9"}, {67, "Dr:"}, {71, "Dr>"}, {72, "Dr7"},
    };
    for (const Case& c : cases) EXPECT_STREQ(program_label(c.index), c.label) << c.index;
}

TEST(ProgramLabel, AnswersOneBufferThatEachCallRewrites)
{
    const char* first = program_label(0);
    const char* second = program_label(65);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Dr8");
}

}  // namespace
