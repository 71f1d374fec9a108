// The one walk over the field model: fields in offset order with their values, labels and the
// report's text of their numbers, blocks at their places, the bytes no field reads where they
// lie, and the paired walk's cut at the bytes both copies hold.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "format/record_walk.h"

using namespace pcgdump;

namespace {

// A drum entry: sound 70 (stored plus one), key 0x3C, pan 2 with EX code 2, bytes 4 and 5,
// level -10, byte 7, D +5, outputs C=2 D=3, then bytes 10 to 21.
const std::uint8_t drum_bytes[drum_entry_size] = {0x47, 0x00, 0x3C, 0x42, 0xA4, 0xA5, 0xF6, 0xA7,
                                                  0x05, 0x23, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15,
                                                  0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B};

// Writes what the walk hands on, one word for each call: a field as "block.name@offset", with
// "=text" where the field has a number; a block's begin and end; a gap as "gap:block:from+width".
class Trace : public RecordVisitor {
public:
    explicit Trace(bool with_numbers = false, const char* passed_over = "")
        : numbers(with_numbers), skip(passed_over)
    {
    }

    [[nodiscard]] const std::string& words() const { return text; }

    void field(const FieldView& view)
    {
        text += ' ';
        if (view.block != nullptr) text += std::string(view.block->name) + '.';
        text += std::string(view.field.name) + '@' + std::to_string(view_offset(view));
        const FieldType type = view.field.type;
        if (numbers && type != FieldType::raw && type != FieldType::text) {
            char number[16];
            (void)view_number_text(view, number, sizeof number);
            text += std::string("=") + number;
        }
    }

    bool begin_block(const FieldView& view)
    {
        if (std::string(view.field.name) == skip) return false;
        text += std::string(" begin:") + view.field.name;
        return true;
    }

    void end_block(const FieldView& view) { text += std::string(" end:") + view.field.name; }

    void gap(const Field* block, const std::uint8_t* /*base*/, ByteRange bytes)
    {
        text += std::string(" gap:") + (block != nullptr ? block->name : "") + ':' +
                std::to_string(bytes.offset) + '+' + std::to_string(bytes.width);
    }

private:
    std::string text;
    bool numbers;      // with each number's text
    const char* skip;  // the block that begin_block passes over
};

// The same words for the paired walk, a field marked "*" where its values differ (a raw field
// has none: its bytes are a gap's); a gap lists the offsets of
// its bytes that differ.
class PairTrace {
public:
    [[nodiscard]] const std::string& words() const { return text; }

    void field(const FieldView& was, const FieldView& now)
    {
        text += ' ';
        text += was.field.name;
        if (view_value(was) != view_value(now)) text += '*';
    }

    bool begin_block(const FieldView& was, const FieldView& /*now*/)
    {
        text += std::string(" begin:") + was.field.name;
        return true;
    }

    void end_block(const FieldView& was, const FieldView& /*now*/)
    {
        text += std::string(" end:") + was.field.name;
    }

    void gap(const Field* block, const std::uint8_t* was, const std::uint8_t* now, ByteRange bytes)
    {
        text += std::string(" gap:") + (block != nullptr ? block->name : "") + ':' +
                std::to_string(bytes.offset) + '+' + std::to_string(bytes.width);
        for (int at = bytes.offset; at < bytes.offset + bytes.width; ++at)
            if (was[at] != now[at]) text += '!' + std::to_string(at);
    }

private:
    std::string text;
};

TEST(RecordWalk, DrumEntryInOffsetOrderWithTheReportsNumbers)
{
    Trace trace(true);
    walk_record(drum_entry_layout, drum_bytes, trace);
    EXPECT_EQ(trace.words(),
              " sound_plus_one@0=071 key@2=60 pan@3=02 ex_code@3=02 byte4@4 gap::4+2 byte5@5"
              " level_offset@6=-10 byte7@7 gap::7+1 d_value@8=+05 cd_pair@9=0x23"
              " bytes10_21@10 gap::10+12");
}

TEST(RecordWalk, ViewsReadValuesAndLabelsAtTheirPlace)
{
    std::uint8_t program[program_record_size] = {};
    program[40 + 11] = 60;  // osc1's filter tracking key
    program[87 + 11] = 60;  // and osc2's, an octave offset of its own
    class Keys : public RecordVisitor {
    public:
        void field(const FieldView& view)
        {
            if (std::string(view.field.name) != "vdf_kbd_key") return;
            ASSERT_NE(view.block, nullptr);
            labels += std::string(view.block->name) + '=' + view_label(view) + ' ';
            EXPECT_EQ(view_value(view), 60);
        }
        [[nodiscard]] const std::string& words() const { return labels; }

    private:
        std::string labels;
    } keys;
    walk_record(program_record_layout, program, keys);
    EXPECT_EQ(keys.words(), "osc1=C3 osc2=C6 ");
}

TEST(RecordWalk, ProgramBlocksAtTheirPlacesAndTheirGapsWithTheirBlock)
{
    const std::uint8_t program[program_record_size] = {};
    Trace trace;
    walk_record(program_record_layout, program, trace);
    const std::string& t = trace.words();
    EXPECT_NE(t.find(" osc1_sound@12 gap::14+1 osc2_sound@15 gap::17+1 interval@18"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find(" mg_js@39 begin:osc1 gap:osc1:0+5 osc1.peg@45 gap:osc1:6+4"
                     " osc1.vdf_cutoff@50"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find(" osc1.pan@86 end:osc1 begin:osc2 gap:osc2:0+5 osc2.peg@92"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find(" osc2.pan@133 end:osc2 gap::134+1 fx1_type@135 fx2_type@136 gap::137+6"
                     " fx_switches@143 gap::144+8 fx1_mod_source@152"),
              std::string::npos)
        << t;
    const std::string last = " gap::154+8 fx2_mod_source@162 fx2_mod_intensity@163";
    ASSERT_GE(t.size(), last.size());
    EXPECT_EQ(t.substr(t.size() - last.size()), last);
}

TEST(RecordWalk, ABlockPassedOverHasNoFieldsGapsOrEnd)
{
    const std::uint8_t program[program_record_size] = {};
    Trace trace(false, "osc2");
    walk_record(program_record_layout, program, trace);
    EXPECT_NE(trace.words().find(" end:osc1 gap::134+1 fx1_type@135"), std::string::npos)
        << trace.words();
    EXPECT_EQ(trace.words().find(" osc2."), std::string::npos) << trace.words();
    EXPECT_EQ(trace.words().find(":osc2"), std::string::npos) << trace.words();
}

// The paired walk over the first bytes both copies of a drum entry hold.
struct PairCase {
    int length;
    const char* trace;
};

class RecordWalkPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(RecordWalkPair, StopsAtTheBytesBothCopiesHold)
{
    std::uint8_t changed[drum_entry_size];
    std::copy(std::begin(drum_bytes), std::end(drum_bytes), std::begin(changed));
    changed[5] = 0x00;   // an uninterpreted byte
    changed[8] = 0x06;   // d_value
    changed[9] = 0x32;   // cd_pair
    changed[21] = 0x00;  // the last byte
    const PairCase& c = GetParam();
    PairTrace trace;
    walk_record_pair(drum_entry_layout, drum_bytes, changed, trace, c.length);
    EXPECT_EQ(trace.words(), c.trace);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, RecordWalkPair,
    ::testing::Values(
        PairCase{-1,
                 " sound_plus_one key pan ex_code byte4 gap::4+2!5 byte5 level_offset byte7"
                 " gap::7+1 d_value* cd_pair* bytes10_21 gap::10+12!21"},
        PairCase{22,
                 " sound_plus_one key pan ex_code byte4 gap::4+2!5 byte5 level_offset byte7"
                 " gap::7+1 d_value* cd_pair* bytes10_21 gap::10+12!21"},
        PairCase{9,
                 " sound_plus_one key pan ex_code byte4 gap::4+2!5 byte5 level_offset byte7"
                 " gap::7+1 d_value*"},
        PairCase{5, " sound_plus_one key pan ex_code byte4 gap::4+1"}, PairCase{0, ""}));

TEST(RecordWalk, PairBeginsABlockThatBothCopiesHoldInPart)
{
    const std::uint8_t a[program_record_size] = {};
    const std::uint8_t b[program_record_size] = {};
    PairTrace trace;
    walk_record_pair(program_record_layout, a, b, trace, 45);
    EXPECT_EQ(trace.words().substr(trace.words().find(" mg_js")),
              " mg_js begin:osc1 gap:osc1:0+5 end:osc1");
}

TEST(FieldNumberText, EachTypeAsTheReportWritesIt)
{
    struct Case {
        FieldType type;
        std::int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {FieldType::u8, 7, "07"},        {FieldType::u8, 255, "255"},
        {FieldType::s8, 5, "+05"},       {FieldType::s8, -128, "-128"},
        {FieldType::u16le, 7, "007"},    {FieldType::u16le, 65535, "65535"},
        {FieldType::s16le, -5, "-05"},   {FieldType::s16le, 222, "222"},
        {FieldType::bits, 0x0A, "0x0A"}, {FieldType::s32le, 660, "660"},
        {FieldType::s32le, -1, "-1"},
    };
    for (const Case& c : cases) {
        const Field field{.name = "f", .offset = 0, .width = 1, .type = c.type, .title = "F"};
        char text[16];
        const std::size_t length = field_number_text(field, c.value, text, sizeof text);
        EXPECT_EQ(std::string(text, length), c.text) << field_type_name(c.type) << ' ' << c.value;
    }
}

}  // namespace
