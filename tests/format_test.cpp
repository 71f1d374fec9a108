// The header reader, the name reader and the program labels, called directly.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "listing/listing.h"
#include "tests/pcg_image.h"

using namespace pcgdump;

namespace {

// An open stream over a temporary file with these bytes.
struct OpenFile {
    TempFile file;
    std::FILE* stream;
    explicit OpenFile(const Bytes& bytes)
        : file(bytes), stream(std::fopen(file.path().c_str(), "rb"))
    {
    }
    ~OpenFile() { std::fclose(stream); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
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
    // clang-format off
    const Case cases[] = {
        {0, 10, 0},          {25, 10, 2},           {-1, 22, 0},
        {-25, 10, -2},       {22 * 32768, 22, 32768}, {INT32_MAX, 10, 214748364},
        {INT32_MIN, 10, -214748364},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(section_count(PcgSection{0, c.size}, c.record), c.count)
            << c.size << "/" << c.record;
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

TEST(ProgramLabel, NumbersBanksAndProgramsThenTheDrumPrograms)
{
    struct Case {
        std::int32_t index;
        const char* label;
    };
    // clang-format off
    const Case cases[] = {
        {0, "D11"},  {7, "D18"},  {8, "D21"},  {9, "D22"},  {63, "D88"},
        {64, "Dr7"}, {65, "Dr8"}, {66, "Dr9"}, {67, "Dr:"}, {71, "Dr>"}, {72, "Dr7"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_STREQ(program_label(c.index), c.label) << c.index;
}

TEST(ProgramLabel, AnswersOneBufferThatEachCallRewrites)
{
    const char* first = program_label(0);
    const char* second = program_label(65);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Dr8");
}

// A record whose every byte holds its own offset: each field then reads as its offset, or as
// the offset less 256 where the field is signed and the offset above 127.
ProgramRecord numbered_record()
{
    Bytes bytes(program_record_size);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    ProgramRecord r{};
    std::memcpy(&r, bytes.data(), sizeof r);
    return r;
}

struct FieldCase {
    const char* field;
    int value;
    int expected;
};

TEST(ProgramRecord, ReadsEachRecordFieldAtItsOffsetWithItsSignedness)
{
    const ProgramRecord r = numbered_record();
    EXPECT_EQ(static_cast<const void*>(name(r)), static_cast<const void*>(&r));
    const FieldCase fields[] = {
        {"osc_mode", osc_mode(r), 10},
        {"voice_flags", voice_flags(r), 11},
        {"osc1_sound", osc1_sound(r), 12 | 13 << 8},
        {"osc2_sound", osc2_sound(r), 15 | 16 << 8},
        {"interval", interval(r), 18},
        {"detune", detune(r), 19},
        {"delay", delay(r), 20},
        {"osc_eg_s", osc_eg_s(r), 21},
        {"osc_eg_at", osc_eg_at(r), 22},
        {"osc_eg_a", osc_eg_a(r), 23},
        {"osc_eg_dt", osc_eg_dt(r), 24},
        {"osc_eg_rt", osc_eg_rt(r), 25},
        {"osc_eg_r", osc_eg_r(r), 26},
        {"osc_eg_t", osc_eg_t(r), 27},
        {"osc_eg_l", osc_eg_l(r), 28},
        {"mg_flags", mg_flags(r), 29},
        {"mg_freq", mg_freq(r), 30},
        {"mg_delay", mg_delay(r), 31},
        {"mg_intensity", mg_intensity(r), 32},
        {"bend_aftertouch", bend_aftertouch(r), 33},
        {"cutoff_aftertouch", cutoff_aftertouch(r), 34},
        {"mg_at", mg_at(r), 35},
        {"level_aftertouch", level_aftertouch(r), 36},
        {"bend_joystick", bend_joystick(r), 37},
        {"cutoff_joystick", cutoff_joystick(r), 38},
        {"mg_js", mg_js(r), 39},
        {"fx1_type", fx1_type(r), 135},
        {"fx2_type", fx2_type(r), 136},
        {"fx_switches", fx_switches(r), 143},
        {"fx1_mod_source", fx1_mod_source(r), 152},
        {"fx1_mod_intensity", fx1_mod_intensity(r), 153 - 256},
        {"fx2_mod_source", fx2_mod_source(r), 162},
        {"fx2_mod_intensity", fx2_mod_intensity(r), 163 - 256},
    };
    for (const FieldCase& f : fields) EXPECT_EQ(f.value, f.expected) << f.field;
}

TEST(ProgramRecord, ReadsTheSoundNumbersAsSigned16BitLittleEndian)
{
    Bytes bytes(program_record_size, 0);
    bytes[12] = 0xFF;
    bytes[13] = 0xFF;
    bytes[15] = 0xDE;  // odd offset
    bytes[16] = 0x00;
    ProgramRecord r{};
    std::memcpy(&r, bytes.data(), sizeof r);
    EXPECT_EQ(osc1_sound(r), -1);
    EXPECT_EQ(osc2_sound(r), 222);
}

TEST(ProgramRecord, ReadsEachBlockFieldAtItsOffsetInEitherBlock)
{
    const ProgramRecord r = numbered_record();
    for (const int base : {40, 87}) {
        const OscBlock& b = base == 40 ? r.osc1 : r.osc2;
        // What a signed field at block offset b reads.
        const auto s = [base](int offset) {
            return base + offset < 128 ? base + offset : base + offset - 256;
        };
        const FieldCase fields[] = {
            {"peg", peg(b), s(5)},
            {"vdf_cutoff", vdf_cutoff(b), base + 10},
            {"vdf_kbd_key", vdf_kbd_key(b), base + 11},
            {"vdf_kbd_amount", vdf_kbd_amount(b), s(12)},
            {"vdf_eg_intensity", vdf_eg_intensity(b), base + 13},
            {"vdf_kbd_time", vdf_kbd_time(b), base + 14},
            {"vdf_vel_time", vdf_vel_time(b), base + 15},
            {"vdf_vel_amount", vdf_vel_amount(b), s(16)},
            {"vdf_eg_at", vdf_eg_at(b), base + 17},
            {"vdf_eg_a", vdf_eg_a(b), s(18)},
            {"vdf_eg_dt", vdf_eg_dt(b), base + 19},
            {"vdf_eg_b", vdf_eg_b(b), s(20)},
            {"vdf_eg_st", vdf_eg_st(b), base + 21},
            {"vdf_eg_s", vdf_eg_s(b), s(22)},
            {"vdf_eg_rt", vdf_eg_rt(b), base + 23},
            {"vdf_eg_r", vdf_eg_r(b), s(24)},
            {"level", level(b), base + 25},
            {"vda_kbd_key", vda_kbd_key(b), base + 26},
            {"vda_kbd_amount", vda_kbd_amount(b), s(27)},
            {"vda_vel_amount", vda_vel_amount(b), s(28)},
            {"vda_kbd_time", vda_kbd_time(b), base + 29},
            {"vda_vel_time", vda_vel_time(b), base + 30},
            {"vda_eg_at", vda_eg_at(b), base + 31},
            {"vda_eg_a", vda_eg_a(b), s(32)},
            {"vda_eg_dt", vda_eg_dt(b), base + 33},
            {"vda_eg_b", vda_eg_b(b), s(34)},
            {"vda_eg_st", vda_eg_st(b), base + 35},
            {"vda_eg_s", vda_eg_s(b), s(36)},
            {"vda_eg_rt", vda_eg_rt(b), base + 37},
            {"vdf_kbd_time_signs", vdf_kbd_time_signs(b), base + 38},
            {"vdf_vel_time_signs", vdf_vel_time_signs(b), base + 39},
            {"vda_kbd_time_signs", vda_kbd_time_signs(b), base + 40},
            {"vda_vel_time_signs", vda_vel_time_signs(b), base + 41},
            {"outputs", outputs(b), base + 42},
            {"vdf_color", vdf_color(b), base + 43},
            {"vdf_vel_color", vdf_vel_color(b), s(44)},
            {"kbd_track_modes", kbd_track_modes(b), base + 45},
            {"pan", pan(b), base + 46},
        };
        for (const FieldCase& f : fields)
            EXPECT_EQ(f.value, f.expected) << f.field << " in the block at " << base;
    }
    // The spots that show the second block's place.
    EXPECT_EQ(peg(r.osc2), 92);
    EXPECT_EQ(level(r.osc2), 112);
    EXPECT_EQ(outputs(r.osc2), 129);
    EXPECT_EQ(pan(r.osc2), 133);
}

}  // namespace

namespace {

TEST(InputLayer, AnswersWhyAnInputIsNoPcgFileAsACode)
{
    const TempFile pcg(PcgImage().bytes);
    const TempFile short_file(hex_bytes("4B 4F 52 47"));
    const TempFile other(Bytes(100, 0x41));
    const std::string missing = temp_dir() + "pcgdump-no-such-file.pcg";
    const struct {
        const char* name;
        std::string path;
        bool is_pcg;
        InputFault fault;
    } cases[] = {
        {"a PCG file", pcg.path(), true, InputFault::none},
        {"a file cut inside its header", short_file.path(), false, InputFault::not_pcg},
        {"a file of other bytes", other.path(), false, InputFault::not_pcg},
        {"a path that names nothing", missing, false, InputFault::cannot_open},
#ifndef _WIN32
        {"a folder, which opens but cannot be read", temp_dir(), false, InputFault::cannot_read},
#endif
    };
    char messages[512];
    for (const auto& c : cases) {
        PcgFile file;
        keep_input_messages(messages, sizeof messages);
        EXPECT_EQ(open_pcg_file(file, c.path.c_str(), nullptr, 0), c.is_pcg) << c.name;
        keep_input_messages(nullptr, 0);
        EXPECT_EQ(file.fault, c.fault) << c.name << ": " << messages;
        // The message says it in words all the same; the code is what the forms act on.
        EXPECT_EQ(messages[0] == '\0', c.is_pcg) << c.name << ": " << messages;
        close_pcg_file(file);
    }
}

}  // namespace
