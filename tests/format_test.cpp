// The header reader, the name reader and the program labels, called directly.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "format/field_model.h"
#include "format/model_read.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "listing/listing.h"
#include "tests/pcg_image.h"

using namespace pcgdump;

namespace {

// Answers the number of the field of this name as the forms that walk the model read it, or
// fails the test when the layout has no such field.
std::int32_t walked_value(const RecordLayout& layout, const char* name, const std::uint8_t* base)
{
    // The first row whose name matches wins. Names are compared as text through strcmp, because an
    // equality test on the pointers would compare addresses.
    for (const Field& f : layout.fields)
        if (std::strcmp(f.name, name) == 0) return field_value(f, base);
    // ADD_FAILURE records the failure but does not leave the function, so a value must still be
    // returned. A missing field fails the test even where the caller expects 0.
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// An open stream over a temporary file with these bytes.
struct OpenFile {
    // Must stay declared before stream: members are initialized in the order of their declaration,
    // and the constructor opens the stream by file's path.
    TempFile file;
    std::FILE* stream;
    explicit OpenFile(const Bytes& bytes)
        : file(bytes), stream(std::fopen(file.path().c_str(), "rb"))
    {
    }
    // The destructor body runs before the members are destroyed, so the stream is closed while
    // file still exists.
    ~OpenFile() { std::fclose(stream); }
    // A copy would hold the same stream, and the second destructor would close it again.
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
    // The header handed in is filled by the same call that checks the magic, so the caller needs
    // no second read to reach the directory.
    EXPECT_EQ(header.bytes[4], 0xFF);
    EXPECT_EQ(pcg_section(header, names_entry).size, 0);
}

TEST(IsPcgFile, RejectsShortFilesOtherMagicAndNoStream)
{
    // A plain image is the 88-byte header and nothing more, so dropping one byte leaves the magic
    // whole and makes the length the sole ground for rejection.
    Bytes short_header = PcgImage().bytes;
    short_header.pop_back();  // 87 bytes
    Bytes lower = PcgImage().bytes;
    // The same four letters in lower case: the magic is compared byte for byte, with no folding of
    // case.
    lower[0] = 'k';
    lower[1] = 'o';
    lower[2] = 'r';
    lower[3] = 'g';
    Bytes nul_in_magic = PcgImage().bytes;
    // A zero in the third byte, with the fourth still right, must be rejected too: all four magic
    // bytes count, even after a NUL that would end a C string.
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
    // From offset 40 just 48 of the 88 bytes remain and they do not start with the magic, so the
    // answer can be 1 only if the reader goes back to the start itself.
    std::fseek(f.stream, 40, SEEK_SET);
    PcgHeader header{};
    EXPECT_EQ(is_pcg_file(f.stream, &header), 1);
}

TEST(PcgSection, ReadsSignedLittleEndianOffsetAndSize)
{
    PcgImage image;
    // Four different bytes show any mix-up of byte order in the offset, and -1, which is 0xFF in
    // every byte, shows whether the size keeps its sign.
    image.section(names_entry, 0x01020304, -1);
    image.section(drums_entry, INT32_MIN, INT32_MAX);
    image.section(programs_entry, 88, 164);
    PcgHeader header{};
    // The bytes are copied straight into the header, so pcg_section is tested without a file and
    // without is_pcg_file.
    std::copy(image.bytes.begin(), image.bytes.begin() + pcg_header_size, header.bytes);
    EXPECT_EQ(pcg_section(header, names_entry).offset, 0x01020304);
    EXPECT_EQ(pcg_section(header, names_entry).size, -1);
    EXPECT_EQ(pcg_section(header, drums_entry).offset, INT32_MIN);
    EXPECT_EQ(pcg_section(header, drums_entry).size, INT32_MAX);
    EXPECT_EQ(pcg_section(header, programs_entry).offset, 88);
    EXPECT_EQ(pcg_section(header, programs_entry).size, 164);
}

// Nothing is clamped or rounded down: -25 / 10 gives -2, not -3, and -1 / 22 gives 0. The case of
// 22 * 32768 bytes gives 32768, one more than a signed 16-bit count could hold. A negative size
// therefore yields a negative or zero count, which callers have to expect.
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

TEST(DrumEntry, FieldsReadByBytePositionThroughTheModel)
{
    struct Case {
        const char* bytes;  // the leading bytes; the rest of the 22 are zero
        int sound_plus_one, key, pan, ex_code, level_offset, d_value, cd_pair;
    };
    // Byte 3 holds two fields: pan in its low five bits and ex_code in its top three. 0x2F is 001
    // 01111, so ex_code is 1 and pan is 15; 0xE0 gives 7 and 0. Bytes 0 and 1 are an unsigned
    // little-endian number, so FF FF reads as 65535, while bytes 6 and 8 are signed, so FE reads
    // as -2 and 80 as -128.
    const Case cases[] = {
        {"", 0, 0, 0, 0, 0, 0, 0x00},
        {"0C 00 24 2F 00 7F FE 10 03 12", 12, 36, 15, 1, -2, 3, 0x12},
        {"01 00", 1, 0, 0, 0, 0, 0, 0x00},
        {"00 01 FF FF 00 00 80 00 80 AF", 256, 255, 31, 7, -128, -128, 0xAF},
        {"FF FF 00 E0 FF FF 7F FF 7F", 0xFFFF, 0, 0, 7, 127, 127, 0x00},
    };
    for (const Case& c : cases) {
        Bytes bytes = hex_bytes(c.bytes);
        // Pads the short cases to a full entry. This has to come before data() is taken, because
        // resize may move the bytes and leave the pointer dangling.
        bytes.resize(drum_entry_size, 0);
        const std::uint8_t* const e = bytes.data();
        // The report's reads, named while compiling, and the walk's, by the field's row.
        const std::pair<const char*, std::int32_t> reads[] = {
            {"sound_plus_one", drum_field<"sound_plus_one">(e)},
            {"key", drum_field<"key">(e)},
            {"pan", drum_field<"pan">(e)},
            {"ex_code", drum_field<"ex_code">(e)},
            {"level_offset", drum_field<"level_offset">(e)},
            {"d_value", drum_field<"d_value">(e)},
            {"cd_pair", drum_field<"cd_pair">(e)},
        };
        // Compared with reads by index, so both lists must keep the same order.
        const int expected[] = {c.sound_plus_one, c.key,     c.pan,    c.ex_code,
                                c.level_offset,   c.d_value, c.cd_pair};
        for (std::size_t i = 0; i < std::size(reads); ++i) {
            EXPECT_EQ(reads[i].second, expected[i]) << reads[i].first << " of " << c.bytes;
            EXPECT_EQ(walked_value(drum_entry_layout, reads[i].first, e), expected[i])
                << reads[i].first << " of " << c.bytes;
        }
    }
}

// Below 64 the digits are index / 8 + 1 and index % 8 + 1, so 9 gives D22. From 64 on, one
// character counts up from '7': 67 is three past it, which in ASCII is ':', and 71 is '>'. After
// eight labels the count starts over, so 72 is Dr7 again and labels are not unique.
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
    // EXPECT_EQ on two char pointers compares the addresses, not the text. As both calls answer
    // the same buffer, first now reads "Dr8": a caller that needs two labels at once must copy the
    // first before asking for the second.
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "Dr8");
}

// A record whose every byte holds its own offset: each field then reads as its offset, or as
// the offset less 256 where the field is signed and the offset above 127.
Bytes numbered_record()
{
    Bytes bytes(program_record_size);
    // The record is shorter than 256 bytes, so each offset fits in its byte and no two bytes are
    // alike. A field read from the wrong place therefore gives a wrong number.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    return bytes;
}

struct FieldCase {
    const char* field;
    int value;
    int expected;
};

TEST(ProgramRecord, ReadsEachRecordFieldAtItsOffsetWithItsSignedness)
{
    const Bytes record = numbered_record();
    const std::uint8_t* const r = record.data();
    // The name is text and has no number to compare, so only its offset is checked.
    EXPECT_EQ(model_field(program_record_layout, "name").offset, 0);
    // The shift binds tighter than the bitwise or, so 12 | 13 << 8 is 12 + 13 * 256 = 3340, low
    // byte first. Signedness shows only from offset 128 on: fx1_mod_source at 152 stays 152 as
    // unsigned, while fx1_mod_intensity at 153 reads as -103.
    const FieldCase fields[] = {
        {"osc_mode", program_field<"osc_mode">(r), 10},
        {"voice_flags", program_field<"voice_flags">(r), 11},
        {"osc1_sound", program_field<"osc1_sound">(r), 12 | 13 << 8},
        {"osc2_sound", program_field<"osc2_sound">(r), 15 | 16 << 8},
        {"interval", program_field<"interval">(r), 18},
        {"detune", program_field<"detune">(r), 19},
        {"delay", program_field<"delay">(r), 20},
        {"osc_eg_s", program_field<"osc_eg_s">(r), 21},
        {"osc_eg_at", program_field<"osc_eg_at">(r), 22},
        {"osc_eg_a", program_field<"osc_eg_a">(r), 23},
        {"osc_eg_dt", program_field<"osc_eg_dt">(r), 24},
        {"osc_eg_rt", program_field<"osc_eg_rt">(r), 25},
        {"osc_eg_r", program_field<"osc_eg_r">(r), 26},
        {"osc_eg_t", program_field<"osc_eg_t">(r), 27},
        {"osc_eg_l", program_field<"osc_eg_l">(r), 28},
        {"mg_flags", program_field<"mg_flags">(r), 29},
        {"mg_freq", program_field<"mg_freq">(r), 30},
        {"mg_delay", program_field<"mg_delay">(r), 31},
        {"mg_intensity", program_field<"mg_intensity">(r), 32},
        {"bend_aftertouch", program_field<"bend_aftertouch">(r), 33},
        {"cutoff_aftertouch", program_field<"cutoff_aftertouch">(r), 34},
        {"mg_at", program_field<"mg_at">(r), 35},
        {"level_aftertouch", program_field<"level_aftertouch">(r), 36},
        {"bend_joystick", program_field<"bend_joystick">(r), 37},
        {"cutoff_joystick", program_field<"cutoff_joystick">(r), 38},
        {"mg_js", program_field<"mg_js">(r), 39},
        {"fx1_type", program_field<"fx1_type">(r), 135},
        {"fx2_type", program_field<"fx2_type">(r), 136},
        {"fx_switches", program_field<"fx_switches">(r), 143},
        {"fx1_mod_source", program_field<"fx1_mod_source">(r), 152},
        {"fx1_mod_intensity", program_field<"fx1_mod_intensity">(r), 153 - 256},
        {"fx2_mod_source", program_field<"fx2_mod_source">(r), 162},
        {"fx2_mod_intensity", program_field<"fx2_mod_intensity">(r), 163 - 256},
    };
    for (const FieldCase& f : fields) {
        EXPECT_EQ(f.value, f.expected) << f.field;
        // The same row is read again through the layout's table at run time, so the compile-time
        // read and the walk are held to one expected number.
        EXPECT_EQ(walked_value(program_record_layout, f.field, r), f.expected) << f.field;
    }
}

// The bytes FF FF read as -1 here, whereas a drum entry's sound_plus_one reads the same two bytes
// as 65535. Offset 15 is odd, so the two bytes cannot be read as an aligned 16-bit number.
TEST(ProgramRecord, ReadsTheSoundNumbersAsSigned16BitLittleEndian)
{
    Bytes bytes(program_record_size, 0);
    bytes[12] = 0xFF;
    bytes[13] = 0xFF;
    bytes[15] = 0xDE;  // odd offset
    bytes[16] = 0x00;
    EXPECT_EQ(program_field<"osc1_sound">(bytes.data()), -1);
    EXPECT_EQ(program_field<"osc2_sound">(bytes.data()), 222);
}

TEST(ProgramRecord, ReadsEachBlockFieldAtItsOffsetInEitherBlock)
{
    const Bytes record = numbered_record();
    const std::uint8_t* const r = record.data();
    // The two blocks share one layout of 47 bytes, offsets 0 to 46, so the second starts at 40 +
    // 47 = 87. Block offsets count from the block's start, not from the record's.
    for (const int base : {40, 87}) {
        const std::uint8_t* const b = r + base;
        // What a signed field at block offset b reads.
        const auto s = [base](int offset) {
            // In the second block, offset 44 is record byte 131 and reads as 131 - 256 = -125; in
            // the first it is byte 84 and stays 84.
            return base + offset < 128 ? base + offset : base + offset - 256;
        };
        // Signed fields take their expected value from s(), unsigned ones from base plus the
        // offset. A field whose signedness changes has to move from one form to the other.
        const FieldCase fields[] = {
            {"peg", osc_field<"peg">(b), s(5)},
            {"vdf_cutoff", osc_field<"vdf_cutoff">(b), base + 10},
            {"vdf_kbd_key", osc_field<"vdf_kbd_key">(b), base + 11},
            {"vdf_kbd_amount", osc_field<"vdf_kbd_amount">(b), s(12)},
            {"vdf_eg_intensity", osc_field<"vdf_eg_intensity">(b), base + 13},
            {"vdf_kbd_time", osc_field<"vdf_kbd_time">(b), base + 14},
            {"vdf_vel_time", osc_field<"vdf_vel_time">(b), base + 15},
            {"vdf_vel_amount", osc_field<"vdf_vel_amount">(b), s(16)},
            {"vdf_eg_at", osc_field<"vdf_eg_at">(b), base + 17},
            {"vdf_eg_a", osc_field<"vdf_eg_a">(b), s(18)},
            {"vdf_eg_dt", osc_field<"vdf_eg_dt">(b), base + 19},
            {"vdf_eg_b", osc_field<"vdf_eg_b">(b), s(20)},
            {"vdf_eg_st", osc_field<"vdf_eg_st">(b), base + 21},
            {"vdf_eg_s", osc_field<"vdf_eg_s">(b), s(22)},
            {"vdf_eg_rt", osc_field<"vdf_eg_rt">(b), base + 23},
            {"vdf_eg_r", osc_field<"vdf_eg_r">(b), s(24)},
            {"level", osc_field<"level">(b), base + 25},
            {"vda_kbd_key", osc_field<"vda_kbd_key">(b), base + 26},
            {"vda_kbd_amount", osc_field<"vda_kbd_amount">(b), s(27)},
            {"vda_vel_amount", osc_field<"vda_vel_amount">(b), s(28)},
            {"vda_kbd_time", osc_field<"vda_kbd_time">(b), base + 29},
            {"vda_vel_time", osc_field<"vda_vel_time">(b), base + 30},
            {"vda_eg_at", osc_field<"vda_eg_at">(b), base + 31},
            {"vda_eg_a", osc_field<"vda_eg_a">(b), s(32)},
            {"vda_eg_dt", osc_field<"vda_eg_dt">(b), base + 33},
            {"vda_eg_b", osc_field<"vda_eg_b">(b), s(34)},
            {"vda_eg_st", osc_field<"vda_eg_st">(b), base + 35},
            {"vda_eg_s", osc_field<"vda_eg_s">(b), s(36)},
            {"vda_eg_rt", osc_field<"vda_eg_rt">(b), base + 37},
            {"vdf_kbd_time_signs", osc_field<"vdf_kbd_time_signs">(b), base + 38},
            {"vdf_vel_time_signs", osc_field<"vdf_vel_time_signs">(b), base + 39},
            {"vda_kbd_time_signs", osc_field<"vda_kbd_time_signs">(b), base + 40},
            {"vda_vel_time_signs", osc_field<"vda_vel_time_signs">(b), base + 41},
            {"outputs", osc_field<"outputs">(b), base + 42},
            {"vdf_color", osc_field<"vdf_color">(b), base + 43},
            {"vdf_vel_color", osc_field<"vdf_vel_color">(b), s(44)},
            {"kbd_track_modes", osc_field<"kbd_track_modes">(b), base + 45},
            {"pan", osc_field<"pan">(b), base + 46},
        };
        for (const FieldCase& f : fields) {
            EXPECT_EQ(f.value, f.expected) << f.field << " in the block at " << base;
            EXPECT_EQ(walked_value(osc_block_layout, f.field, b), f.expected)
                << f.field << " in the block at " << base;
        }
    }
    // The spots that show the second block's place.
    EXPECT_EQ(osc_field<"peg">(r + 87), 92);
    EXPECT_EQ(osc_field<"level">(r + 87), 112);
    // Above 127 and still positive, because outputs is an unsigned byte.
    EXPECT_EQ(osc_field<"outputs">(r + 87), 129);
    // The last byte of the second block, 87 + 46 = 133.
    EXPECT_EQ(osc_field<"pan">(r + 87), 133);
}

TEST(ProgramRecord, ReadsEachPartOfABitFieldByItsOwnMaskAndShift)
{
    Bytes record(program_record_size, 0);
    record[11] = 0x02;       // voice_flags: hold, polyphonic
    // 0xB7 is 1011 0111: the low five bits give 16 + 4 + 2 + 1 = 23, bit 5 is OSC and bit 7 is
    // SYNC. Bit 6 belongs to none of the three parts.
    record[29] = 0xB7;       // mg_flags: wave 23, OSC on, SYNC on
    record[143] = 0x08;      // fx_switches: effect 2 on by bit 3 alone
    // C is the low half of the byte and D the high half, so 0x5A gives 10 and 5.
    record[40 + 42] = 0x5A;  // osc1's outputs: C 10, D 5
    // 0x1E is 0001 1110: the filter's mode is bits 0 and 1, the amplifier's bits 4 and 5. Bits 2
    // and 3 are set to show that neither part takes them in.
    record[40 + 45] = 0x1E;  // osc1's kbd_track_modes: filter 2, amplifier 1
    const std::uint8_t* const r = record.data();
    const std::uint8_t* const b = r + 40;
    // A flag reads as 0 or 1, not as its masked bit: fx2_on is 1 although its bit is worth 8.
    const FieldCase parts[] = {
        {"voice_flags.mono", program_field<"voice_flags.mono">(r), 0},
        {"voice_flags.hold", program_field<"voice_flags.hold">(r), 1},
        {"mg_flags.wave", program_field<"mg_flags.wave">(r), 23},
        {"mg_flags.osc", program_field<"mg_flags.osc">(r), 1},
        {"mg_flags.sync", program_field<"mg_flags.sync">(r), 1},
        {"fx_switches.fx1_on", program_field<"fx_switches.fx1_on">(r), 0},
        {"fx_switches.fx2_on", program_field<"fx_switches.fx2_on">(r), 1},
        {"outputs.c", osc_field<"outputs.c">(b), 10},
        {"outputs.d", osc_field<"outputs.d">(b), 5},
        {"kbd_track_modes.vdf_mode", osc_field<"kbd_track_modes.vdf_mode">(b), 2},
        {"kbd_track_modes.vda_mode", osc_field<"kbd_track_modes.vda_mode">(b), 1},
    };
    for (const FieldCase& f : parts) EXPECT_EQ(f.value, f.expected) << f.field;

    // The model's labels of the parts read them by the same mask and shift.
    struct LabelCase {
        const char* field;
        const char* part;
        const std::uint8_t* base;
        const char* label;
    };
    // Some labels carry trailing blanks, as in "On " and "ON ", and EXPECT_STREQ counts them.
    const LabelCase labels[] = {
        {"voice_flags", "mono", r, "Poly"},
        {"voice_flags", "hold", r, "On "},
        {"mg_flags", "osc", r, "ON "},
        {"mg_flags", "sync", r, "SYNC"},
        {"fx_switches", "fx1_on", r, "OFF"},
        {"fx_switches", "fx2_on", r, "ON "},
        {"kbd_track_modes", "vdf_mode", b, "HIGH"},
        {"kbd_track_modes", "vda_mode", b, "LOW"},
    };
    for (const LabelCase& c : labels) {
        // The base pointer tells the layouts apart: b points 40 bytes into the record that r
        // begins, so the two addresses differ.
        const RecordLayout& layout = c.base == b ? osc_block_layout : program_record_layout;
        const Field* field = nullptr;
        for (const Field& f : layout.fields)
            if (std::strcmp(f.name, c.field) == 0) field = &f;
        // ASSERT_NE leaves the test at once, so a name missing from the table ends here instead of
        // dereferencing a null pointer below.
        ASSERT_NE(field, nullptr) << c.field;
        const FieldPart* part = nullptr;
        for (const FieldPart& p : field->parts)
            if (std::strcmp(p.name, c.part) == 0) part = &p;
        ASSERT_NE(part, nullptr) << c.part;
        // part_label takes the field's byte, not the record, so the byte is fetched here at the
        // field's offset from its own base.
        EXPECT_STREQ(part_label(*part, c.base[field->offset]), c.label) << c.field << "." << c.part;
    }
}

}  // namespace

namespace {

TEST(InputLayer, AnswersWhyAnInputIsNoPcgFileAsACode)
{
    // The temporary files are named objects that last until the test ends, because the cases keep
    // only their paths.
    const TempFile pcg(PcgImage().bytes);
    // The right magic and nothing after it: a file too short for a header counts as not_pcg, not
    // as cannot_read.
    const TempFile short_file(hex_bytes("4B 4F 52 47"));
    // Longer than a header, so the wrong magic alone decides.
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
    // One buffer serves all the cases and is not initialized here. The check that a good file
    // leaves no message relies on the calls below to leave an empty string in it.
    char messages[512];
    for (const auto& c : cases) {
        // A new PcgFile for each case, so no fault is carried over from the one before.
        PcgFile file;
        keep_input_messages(messages, sizeof messages);
        EXPECT_EQ(open_pcg_file(file, c.path.c_str(), nullptr, 0), c.is_pcg) << c.name;
        // Takes the buffer away again before its text is examined, so that no later message is
        // written to an array that goes out of scope with this test.
        keep_input_messages(nullptr, 0);
        EXPECT_EQ(file.fault, c.fault) << c.name << ": " << messages;
        // The message says it in words all the same; the code is what the forms act on.
        EXPECT_EQ(messages[0] == '\0', c.is_pcg) << c.name << ": " << messages;
        // Runs after failed opens too, so close_pcg_file has to cope with a file that was never
        // opened.
        close_pcg_file(file);
    }
}

}  // namespace
