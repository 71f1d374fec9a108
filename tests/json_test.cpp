// pcgdump --json: the exact document of a small file typed out by hand, the escaping of every
// byte value, the command line, and bad input answered as the report answers it.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/driver.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "format/selection.h"
#include "json/json.h"
#include "listing/listing.h"
#include "output/json_writer.h"
#include "output/out.h"
#include "tests/pcg_image.h"
#include "tests/run_tool.h"
#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

// Bytes as the document shows them: upper-case hexadecimal, two digits a byte.
std::string hex_of(const Bytes& bytes, std::size_t from = 0, std::size_t count = SIZE_MAX)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Comparing i - from with count, rather than i with from + count, keeps the default count of
    // SIZE_MAX from wrapping around when from is not 0. A start at or past the end answers an
    // empty text.
    for (std::size_t i = from; i < bytes.size() && i - from < count; ++i) {
        // The high four bits come first, so 0x5C becomes "5C". The digits have to be upper-case,
        // since the expected document is compared byte for byte.
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Runs write_json in this process on a file, with standard output sent to another file for
// the while, and answers what it printed and its status.
std::pair<std::string, int> json_in_process(const TempFile& file, const Selection& selection)
{
    const std::string out_path = temp_path("json-out");
    PcgFile input;
    input.path = file.path().c_str();
    input.stream = std::fopen(input.path, "rb");
    EXPECT_EQ(is_pcg_file(input.stream, &input.header), 1);

    const int saved = stdout_to_file(out_path);
    FileOutcome outcome;
    const int status = run_status(write_json(input, selection, outcome), false);
    EXPECT_EQ(out_flush(), 0);
    stdout_back(saved);

    (void)std::fclose(input.stream);
    std::string text = read_whole(out_path);
    std::remove(out_path.c_str());
    return {text, status};
}

// The four time-sign bytes and the mode byte of a block whose bytes are all 0.
const std::string no_signs = R"({"value":0,"at":"0","dt":"0","st":"0","rt":"0"})";
// The low four bits of the byte are vdf_mode and the bits above them vda_mode: the exact test's
// byte 0x21, shown as 33, gives 1 (LOW) and 2 (HIGH).
const std::string no_modes =
    R"({"value":0,"vdf_mode":{"value":0,"label":"OFF"},"vda_mode":{"value":0,"label":"OFF"}})";

// An oscillator block of zeros but for the fields given, its keys' labels those of its place.
std::string block_json(const std::string& cutoff, const std::string& vdf_key,
                       const std::string& vda_key, const std::string& kbd_signs,
                       const std::string& outputs, const std::string& modes, const std::string& pan)
{
    // The arguments are pasted in as finished JSON, so a caller passes "99" for a number and a
    // whole object in braces for a labelled value. Only vdf_kbd_time_signs can differ among the
    // four sign fields; the other three are fixed at no_signs. The members stand in the order the
    // document must have.
    return R"({"peg":0,"vdf_cutoff":)" + cutoff + R"(,"vdf_kbd_key":)" + vdf_key +
           R"(,"vdf_kbd_amount":0,"vdf_eg_intensity":0,"vdf_kbd_time":0,"vdf_vel_time":0,)"
           R"("vdf_vel_amount":0,"vdf_eg_at":0,"vdf_eg_a":0,"vdf_eg_dt":0,"vdf_eg_b":0,)"
           R"("vdf_eg_st":0,"vdf_eg_s":0,"vdf_eg_rt":0,"vdf_eg_r":0,"level":0,"vda_kbd_key":)" +
           vda_key +
           R"(,"vda_kbd_amount":0,"vda_vel_amount":0,"vda_kbd_time":0,"vda_vel_time":0,)"
           R"("vda_eg_at":0,"vda_eg_a":0,"vda_eg_dt":0,"vda_eg_b":0,"vda_eg_st":0,"vda_eg_s":0,)"
           R"("vda_eg_rt":0,"vdf_kbd_time_signs":)" +
           kbd_signs + R"(,"vdf_vel_time_signs":)" + no_signs + R"(,"vda_kbd_time_signs":)" +
           no_signs + R"(,"vda_vel_time_signs":)" + no_signs + R"(,"outputs":)" + outputs +
           R"(,"vdf_color":0,"vdf_vel_color":0,"kbd_track_modes":)" + modes + R"(,"pan":)" + pan +
           "}";
}

// The value 0 has the same label in both oscillators' forms, so one string serves both blocks;
// larger nibbles such as 10 would differ. Strings at namespace scope are built in the order they
// are defined here, so this one must stay above zero_osc2 and zero_osc1, which copy it while they
// are being built.
const std::string zero_outputs = R"({"value":0,"label":"C=0  D=0","c":0,"d":0})";
// A pan of 0 is the far left and not the centre; the centre, "CNT", is the value 15.
const std::string pan_l15 = R"({"value":0,"label":"L15"})";

// Oscillator 2's block of zeros: its keys show one octave up from the note's.
const std::string zero_osc2 =
    block_json("0", R"({"value":0,"label":"C1"})", R"({"value":0,"label":"C1"})", no_signs,
               zero_outputs, no_modes, pan_l15);

// Oscillator 1's block of zeros: VDF 1 shows keys two octaves down, VDA 1 one.
const std::string zero_osc1 =
    block_json("0", R"({"value":0,"label":"C-2"})", R"({"value":0,"label":"C-1"})", no_signs,
               zero_outputs, no_modes, pan_l15);

// The fields of a record's head from osc_eg_s to mg_js, all zero but for mg_flags.
std::string envelope_and_mg_json(const std::string& mg_flags)
{
    // The fragment ends in a comma and has no braces of its own, so the caller must follow it
    // directly with the next member, "osc1".
    return R"("osc_eg_s":0,"osc_eg_at":0,"osc_eg_a":0,"osc_eg_dt":0,"osc_eg_rt":0,"osc_eg_r":0,)"
           R"("osc_eg_t":0,"osc_eg_l":0,"mg_flags":)" +
           mg_flags +
           R"(,"mg_freq":0,"mg_delay":0,"mg_intensity":0,"bend_aftertouch":0,)"
           R"("cutoff_aftertouch":0,"mg_at":0,"level_aftertouch":0,"bend_joystick":0,)"
           R"("cutoff_joystick":0,"mg_js":0,)";
}

const std::string mg_off =
    R"({"value":0,"wave":{"value":0,"label":"TRIANGLE"},"osc":{"value":false,"label":"OFF"},)"
    R"("sync":{"value":false,"label":"OFF"}})";

// The effect fields of a record whose effect bytes are all 0.
const std::string no_effects =
    R"("fx1_type":{"value":0,"label":"FX???"},"fx2_type":{"value":0,"label":"FX???"},)"
    R"("fx_switches":{"value":0,"fx1_on":{"value":false,"label":"OFF"},)"
    R"("fx2_on":{"value":false,"label":"OFF"}},"fx1_mod_source":{"value":0,"label":"NONE"},)"
    R"("fx1_mod_intensity":0,"fx2_mod_source":{"value":0,"label":"NONE"},)"
    R"("fx2_mod_intensity":0})";

TEST(Json, ExactDocumentOfASmallFile)
{
    // A name of the bytes that need care, then a NUL and bytes behind it; a plain name.
    const Bytes names = hex_bytes("57 22 5C 7F E9 00 58 59 5A 0A  57 61 72 6D 50 61 64 00 00 00");
    const Bytes drums = hex_bytes(
        "0C 00 24 2F 00 7F FE 10 03 12 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 3C FF 00 00 80 00 7F AF 00 00 00 00 00 00 00 00 00 00 00 01");
    // D11, single: hold on, sound 11; oscillator 1 with cutoff 99, key 60, outputs 0x21 and
    // pan 15.
    const Bytes single =
        program_bytes("Single", {{11, 0x02}, {12, 11}, {50, 99}, {51, 60}, {82, 0x21}, {86, 15}});
    // D12, double: mono, sounds -1 and 222, interval -12, detune 3, delay 200, the wave SAW UP
    // with OSC and SYNC on, Hall and an unknown effect, effect 2 on, AFTT at -20; oscillator 2
    // with key 60, signs 0x13, outputs 0xAF and modes 0x21.
    const Bytes twin = program_bytes("Double", {{10, 1},
                                                {11, 0x01},
                                                {12, 0xFF},
                                                {13, 0xFF},
                                                {15, 222},
                                                {18, 0xF4},
                                                {19, 3},
                                                {20, 200},
                                                {29, 0xA1},
                                                {135, 1},
                                                {136, 99},
                                                {143, 0x08},
                                                {152, 3},
                                                {153, 0xEC},
                                                {98, 60},
                                                {125, 0x13},
                                                {129, 0xAF},
                                                {132, 0x21}});
    // Dr7, a drum program whatever its mode byte; byte 14, which no field reads, set.
    const Bytes kit = program_bytes("Kit", {{10, 1}, {14, 0xEE}});
    Bytes programs = single;
    programs.insert(programs.end(), twin.begin(), twin.end());
    for (int i = 2; i < 64; ++i) {
        const Bytes zero = program_bytes("");
        programs.insert(programs.end(), zero.begin(), zero.end());
    }
    programs.insert(programs.end(), kit.begin(), kit.end());

    PcgImage image;
    image.add_section(names_entry, names);
    image.add_section(drums_entry, drums);
    image.add_section(programs_entry, programs);

    // The three programs by their labels; the 62 between them are read and left out.
    Selection selection;
    selection.by_label = true;
    selection.label_chosen[0] = true;   // D11
    selection.label_chosen[1] = true;   // D12
    selection.label_chosen[64] = true;  // Dr7

    const TempFile file(image.bytes);
    const auto [text, status] = json_in_process(file, selection);
    EXPECT_EQ(status, exit_complete);

    const std::string expected =
        "{\n"
        "  \"version\":2,\n"
        "  \"path\":\"" +
        file.path() +
        "\",\n"
        "  \"header\":{\n"
        "    \"raw\":\"" +
        hex_of(image.bytes, 0, 88) +
        "\",\n"
        "    \"magic\":\"KORG\",\"magic_raw\":\"4B4F5247\",\n"
        "    \"names_offset\":88,\"names_size\":20,\n"
        "    \"drums_offset\":108,\"drums_size\":44,\n"
        "    \"programs_offset\":152,\"programs_size\":10660,\n"
        "    \"names_count\":2,\n"
        "    \"drums_count\":2,\n"
        "    \"programs_count\":65,\n"
        "    \"size\":10812\n"
        "  },\n"
        "  \"names\":{\n"
        "    \"records\":[\n"
        "      {\"index\":0,\"program\":\"D11\",\"name\":\"W\\\"\\\\\x7F\xC3\xA9\","
        "\"name_raw\":\"57225C7FE90058595A0A\"},\n"
        "      {\"index\":1,\"program\":\"D12\",\"name\":\"WarmPad\","
        "\"name_raw\":\"5761726D506164000000\"}\n"
        "    ],\n"
        "    \"read\":2,\"complete\":true,\"remainder\":\"\"\n"
        "  },\n"
        "  \"drums\":{\n"
        "    \"kits\":[\n"
        "      {\"kit\":\"Dr7\",\"entries\":[\n"
        "          {\"index\":0,\"slot\":0,\"raw\":\"0C00242F007FFE1003120000000000000000000000"
        "00\",\"sound_plus_one\":{\"value\":12,\"label\":\"011\"},"
        "\"key\":{\"value\":36,\"label\":\"C2\"},\"pan\":{\"value\":15,\"label\":\"CNT\"},"
        "\"ex_code\":{\"value\":1,\"label\":\"EX1\"},\"byte4\":\"00\",\"byte5\":\"7F\","
        "\"level_offset\":-2,\"byte7\":\"10\",\"d_value\":3,"
        "\"cd_pair\":{\"value\":18,\"label\":\"C=1  D=2\",\"c\":1,\"d\":2},"
        "\"bytes10_21\":\"000000000000000000000000\"},\n"
        "          {\"index\":1,\"slot\":1,\"raw\":\"00003CFF000080007FAF0000000000000000000000"
        "01\",\"sound_plus_one\":{\"value\":0,\"label\":\"---\"},"
        "\"key\":{\"value\":60,\"label\":\"C4\"},\"pan\":{\"value\":31,\"label\":\"PRG\"},"
        "\"ex_code\":{\"value\":7,\"label\":\"SLF\"},\"byte4\":\"00\",\"byte5\":\"00\","
        "\"level_offset\":-128,\"byte7\":\"00\",\"d_value\":127,"
        "\"cd_pair\":{\"value\":175,\"label\":\"C=:  D=?\",\"c\":10,\"d\":15},"
        "\"bytes10_21\":\"000000000000000000000001\"}\n"
        "        ]}\n"
        "    ],\n"
        "    \"read\":2,\"complete\":true,\"remainder\":\"\"\n"
        "  },\n"
        "  \"programs\":{\n"
        "    \"records\":[\n"
        "      {\"index\":0,\"program\":\"D11\",\"kind\":\"single\",\"raw\":\"" +
        hex_of(single) +
        "\",\"name\":\"Single\",\"name_raw\":\"53696E676C6500000000\","
        "\"osc_mode\":{\"value\":0,\"label\":\"Single\"},"
        "\"voice_flags\":{\"value\":2,\"mono\":{\"value\":false,\"label\":\"Poly\"},"
        "\"hold\":{\"value\":true,\"label\":\"On\"}},"
        "\"osc1_sound\":{\"value\":11,\"label\":\"PianoPad 1\"},"
        "\"osc2_sound\":{\"value\":0,\"label\":\"A.Piano 1\"},"
        "\"interval\":0,\"detune\":0,\"delay\":0," +
        envelope_and_mg_json(mg_off) + "\"osc1\":" +
        block_json("99", R"({"value":60,"label":"C3"})", R"({"value":0,"label":"C-1"})", no_signs,
                   R"({"value":33,"label":"C=1  D=2","c":1,"d":2})", no_modes,
                   R"({"value":15,"label":"CNT"})") +
        ",\"osc2\":" + zero_osc2 + "," + no_effects +
        ",\n"
        "      {\"index\":1,\"program\":\"D12\",\"kind\":\"double\",\"raw\":\"" +
        hex_of(twin) +
        "\",\"name\":\"Double\",\"name_raw\":\"446F75626C6500000000\","
        "\"osc_mode\":{\"value\":1,\"label\":\"Double\"},"
        "\"voice_flags\":{\"value\":1,\"mono\":{\"value\":true,\"label\":\"Mono\"},"
        "\"hold\":{\"value\":false,\"label\":\"Off\"}},"
        "\"osc1_sound\":{\"value\":-1,\"label\":\"Multi???\"},"
        "\"osc2_sound\":{\"value\":222,\"label\":\"Tap 1\"},"
        "\"interval\":-12,\"detune\":3,\"delay\":200," +
        envelope_and_mg_json(
            R"({"value":161,"wave":{"value":1,"label":"SAW UP"},)"
            R"("osc":{"value":true,"label":"ON"},"sync":{"value":true,"label":"SYNC"}})") +
        "\"osc1\":" + zero_osc1 + ",\"osc2\":" +
        block_json("0", R"({"value":60,"label":"C6"})", R"({"value":0,"label":"C1"})",
                   R"({"value":19,"at":"-","dt":"+","st":"0","rt":"0"})",
                   R"({"value":175,"label":"C=15  D=10","c":15,"d":10})",
                   R"({"value":33,"vdf_mode":{"value":1,"label":"LOW"},)"
                   R"("vda_mode":{"value":2,"label":"HIGH"}})",
                   pan_l15) +
        ",\"fx1_type\":{\"value\":1,\"label\":\"Hall\"},"
        "\"fx2_type\":{\"value\":99,\"label\":\"FX???\"},"
        "\"fx_switches\":{\"value\":8,\"fx1_on\":{\"value\":false,\"label\":\"OFF\"},"
        "\"fx2_on\":{\"value\":true,\"label\":\"ON\"}},"
        "\"fx1_mod_source\":{\"value\":3,\"label\":\"AFTT\"},\"fx1_mod_intensity\":-20,"
        "\"fx2_mod_source\":{\"value\":0,\"label\":\"NONE\"},\"fx2_mod_intensity\":0},\n"
        "      {\"index\":64,\"program\":\"Dr7\",\"kind\":\"drum\",\"raw\":\"" +
        hex_of(kit) +
        "\",\"name\":\"Kit\",\"name_raw\":\"4B697400000000000000\","
        "\"osc_mode\":{\"value\":1,\"label\":\"Double\"},"
        "\"voice_flags\":{\"value\":0,\"mono\":{\"value\":false,\"label\":\"Poly\"},"
        "\"hold\":{\"value\":false,\"label\":\"Off\"}},"
        "\"osc1_sound\":{\"value\":0,\"label\":\"A.Piano 1\"},"
        "\"osc2_sound\":{\"value\":0,\"label\":\"A.Piano 1\"},"
        "\"interval\":0,\"detune\":0,\"delay\":0," +
        envelope_and_mg_json(mg_off) + "\"osc1\":" + zero_osc1 + ",\"osc2\":" + zero_osc2 + "," +
        no_effects +
        "\n"
        "    ],\n"
        "    \"read\":65,\"complete\":true,\"remainder\":\"\"\n"
        "  }\n"
        "}\n";
    EXPECT_EQ(text, expected);
}

// Answers the value of every member of this key in a document, in the document's order: a
// number or a string as it stands, an object with its braces.
std::vector<std::string> member_values(const std::string& text, const std::string& key)
{
    std::vector<std::string> values;
    // The quotes and the colon are part of the search, so a key that is only the tail or the start
    // of a longer one does not match.
    const std::string lead = "\"" + key + "\":";
    // Each search resumes where the last value ended, so a member of the same key nested inside an
    // answered object is not listed separately.
    for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at)) {
        at += lead.size();
        std::size_t end = at;
        // Counts the braces opened inside the value. Square brackets are not counted, so this must
        // not be asked for a key whose value is an array.
        int depth = 0;
        bool quoted = false;
        for (; end < text.size(); ++end) {
            const char c = text[end];
            if (quoted) {
                // Steps over the escaped character, so that the quote in \" does not end the
                // string. Commas and braces inside a string are passed over in the same way, by
                // the continue below.
                if (c == '\\') ++end;
                if (c == '"') quoted = false;
                continue;
            }
            if (c == '"') quoted = true;
            if (c == '{') ++depth;
            // At depth 0 this brace belongs to the enclosing object, and the value ends before it:
            // in "c":15,"d":10} the value of d is 10. Otherwise the test itself lowers the depth,
            // and the check for depth 0 further down relies on that.
            if (c == '}' && depth-- == 0) break;
            // A comma ends the value only outside braces. In {"value":255,"label":"254"} the comma
            // is met at depth 1 and passed over.
            if (c == ',' && depth == 0) break;
            // The depth has just come back to 0, so this brace closes the value's own object and
            // is kept as part of it.
            if (c == '}' && depth == 0) {
                ++end;
                break;
            }
        }
        values.push_back(text.substr(at, end - at));
        at = end;
    }
    return values;
}

// Writes the same values several times in one document and checks that every showing has the same
// text, so that a label kept from an earlier use cannot turn up changed or in the wrong place.
TEST(Json, ALabelledValueReadsTheSameOnItsFirstUseAndLaterAtEachPlace)
{
    // Drum sounds below 256, whose texts are kept, and above, which are made for every entry;
    // each twice, the second time after the first has been written.
    const int sounds[] = {0, 255, 255, 300, 300, 65535, 0};
    Bytes drums;
    for (const int sound : sounds) {
        Bytes entry(drum_entry_size, 0);
        // The sound is stored low byte first: 300 is 0x012C and becomes 2C 01.
        entry[0] = static_cast<std::uint8_t>(sound & 0xFF);
        entry[1] = static_cast<std::uint8_t>(sound >> 8);
        drums.insert(drums.end(), entry.begin(), entry.end());
    }
    // Two programs alike: both oscillators' outputs 0xAF, in the two forms of their places;
    // sounds 300 and 16.
    const Bytes program =
        program_bytes("Twice", {{12, 0x2C}, {13, 0x01}, {15, 16}, {82, 0xAF}, {129, 0xAF}});
    // The same record twice, so that each of its labels is written a second time after the whole
    // first program.
    Bytes programs = program;
    programs.insert(programs.end(), program.begin(), program.end());

    PcgImage image;
    image.add_section(drums_entry, drums);
    image.add_section(programs_entry, programs);
    Selection selection;
    // The image has no names section, so the names are left out of what is asked for.
    selection.names = false;
    const TempFile file(image.bytes);
    const auto [text, status] = json_in_process(file, selection);
    EXPECT_EQ(status, exit_complete);

    // The value is shown unsigned, but the label follows the signed 16-bit reading: 65535 is -1,
    // and one less is -2, shown in three columns as "-02". The last 0 checks its label again after
    // other values have been written.
    EXPECT_EQ(member_values(text, "sound_plus_one"),
              (std::vector<std::string>{
                  R"({"value":0,"label":"---"})", R"({"value":255,"label":"254"})",
                  R"({"value":255,"label":"254"})", R"({"value":300,"label":"299"})",
                  R"({"value":300,"label":"299"})", R"({"value":65535,"label":"-02"})",
                  R"({"value":0,"label":"---"})"}));
    // Both places split 0xAF into c 15 and d 10 but label it differently. Oscillator 1 shows one
    // character for each, counted on from '0', so 15 is '?' and 10 is ':'; oscillator 2 shows
    // decimal numbers. A label kept by its value alone, without its place, would fail here.
    const std::string osc1_outputs = R"({"value":175,"label":"C=?  D=:","c":15,"d":10})";
    const std::string osc2_outputs = R"({"value":175,"label":"C=15  D=10","c":15,"d":10})";
    EXPECT_EQ(member_values(text, "outputs"),
              (std::vector<std::string>{osc1_outputs, osc2_outputs, osc1_outputs, osc2_outputs}));
    // The bytes 2C 01 make 300, which has no sound name and so gets the placeholder label, while
    // value keeps the number.
    EXPECT_EQ(member_values(text, "osc1_sound"),
              (std::vector<std::string>{R"({"value":300,"label":"Multi???"})",
                                        R"({"value":300,"label":"Multi???"})"}));
    EXPECT_EQ(member_values(text, "osc2_sound"),
              (std::vector<std::string>{R"({"value":16,"label":"HarpsicdLP"})",
                                        R"({"value":16,"label":"HarpsicdLP"})"}));
}

// Checks json_put_int on both sides of the steps in digit count, such as 999 and 1000, with either
// sign.
TEST(Json, NumbersEitherSideOfTheTableOfSmallOnes)
{
    // The most negative long: of 64 bits here, of 32 under Windows and WebAssembly.
    const char* const long_min = sizeof(long) == 8 ? "-9223372036854775808" : "-2147483648";
    // LONG_MIN is the case to keep: its positive counterpart does not fit in a long, so code that
    // simply negates the value first would overflow.
    const std::pair<long, const char*> cases[] = {
        {0, "0"},         {7, "7"},           {10, "10"},           {99, "99"},
        {100, "100"},     {255, "255"},       {999, "999"},         {1000, "1000"},
        {-1, "-1"},       {-128, "-128"},     {-999, "-999"},       {-1000, "-1000"},
        {65535, "65535"}, {-32768, "-32768"}, {LONG_MIN, long_min},
    };
    for (const auto& [value, expected] : cases) {
        char out[json_int_room + 8] = {};
        // The length is taken from the returned end and not from a terminator, so the check does
        // not depend on whether one is written.
        const char* const end = json_put_int(out, value);
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)), expected)
            << "value " << value;
    }
}

// Works out the expected text by a rule for each range of bytes and compares it with
// json_escape_byte. For E9, the top two bits give C3 and the low six bits, 29, give A9.
TEST(Json, EscapesEveryByteValue)
{
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would never
    // end.
    for (int byte = 0; byte < 256; ++byte) {
        std::string expected;
        if (byte == '"') {
            expected = "\\\"";
        } else if (byte == '\\') {
            expected = "\\\\";
        } else if (byte < 0x20) {
            const std::string shorts[] = {"\\b", "\\t", "\\n", "", "\\f", "\\r"};
            if (byte >= 8 && byte <= 13 && byte != 11) {
                expected = shorts[byte - 8];
            } else {
                static const char digits[] = "0123456789ABCDEF";
                expected = std::string("\\u00") + digits[byte >> 4] + digits[byte & 15];
            }
        } else if (byte < 0x80) {
            // Printable ASCII and 0x7F pass unchanged, the slash among them, since JSON does not
            // require them to be escaped.
            expected = std::string(1, static_cast<char>(byte));
        } else {
            // U+0080 to U+00FF in UTF-8: 110000xx 10xxxxxx.
            expected = {static_cast<char>(0xC0 | (byte >> 6)),
                        static_cast<char>(0x80 | (byte & 0x3F))};
        }
        char out[8] = {};
        char* end = json_escape_byte(out, static_cast<std::uint8_t>(byte));
        EXPECT_EQ(std::string(out, static_cast<std::size_t>(end - out)), expected)
            << "byte " << byte;
    }
}

// A file with a names section of these bytes and nothing else.
Bytes with_names(const Bytes& names)
{
    PcgImage image;
    image.add_section(names_entry, names);
    return image.bytes;
}

// Tells apart three endings of the names section: cut off inside a promised record, whole with
// bytes left over, and cut off inside the leftover bytes. In each case the document is still
// printed to its end.
TEST(Json, ASectionThatEndsEarlySaysSoAndKeepsTheBytesItRead)
{
    // Two names promised, one and two bytes of the second in the file.
    PcgImage image;
    // section only enters the offset and size in the header, and append then supplies fewer bytes
    // than that: 12 of the 20. add_section would not do here, since its size follows from the
    // bytes given.
    image.section(names_entry, 88, 20);
    image.append(hex_bytes("41 42 00 00 00 00 00 00 00 00 43 44"));
    const TempFile file(image.bytes);
    const ToolRun run = run_pcgdump({"--json", file.path()});
    EXPECT_EQ(run.status, exit_incomplete);
    EXPECT_EQ(run.err, "pcgdump: " + file.path() + ": the file holds 1 of its 2 program names\n");
    EXPECT_NE(run.out.find("      {\"index\":0,\"program\":\"D11\",\"name\":\"AB\","
                           "\"name_raw\":\"41420000000000000000\"}\n"
                           "    ],\n"
                           "    \"read\":1,\"complete\":false,\"remainder\":\"4344\"\n"),
              std::string::npos)
        << run.out;
    // The bytes of a fully read section beyond its last whole record are kept too.
    const TempFile tail(with_names(hex_bytes("41 00 00 00 00 00 00 00 00 00 FE")));
    // All 11 bytes promised are present, so the section is complete although FE forms no whole
    // record. A remainder alone does not make the status incomplete.
    const ToolRun whole = run_pcgdump({"--json", tail.path()});
    EXPECT_EQ(whole.status, exit_complete);
    EXPECT_NE(whole.out.find("\"read\":1,\"complete\":true,\"remainder\":\"FE\"\n"),
              std::string::npos)
        << whole.out;
    // A tail of 5 bytes of which the file holds 2: the section is not complete.
    PcgImage short_tail;
    // A size of 15 promises one whole name of 10 bytes, and that name is there. The message
    // therefore counts bytes, 12 of 15, where the first case counted names.
    short_tail.section(names_entry, 88, 15);
    short_tail.append(hex_bytes("41 00 00 00 00 00 00 00 00 00 FE FD"));
    const TempFile cut(short_tail.bytes);
    const ToolRun cut_run = run_pcgdump({"--json", cut.path()});
    EXPECT_EQ(cut_run.status, exit_incomplete);
    EXPECT_NE(cut_run.out.find("\"read\":1,\"complete\":false,\"remainder\":\"FEFD\"\n"),
              std::string::npos)
        << cut_run.out;
    EXPECT_EQ(cut_run.err, "pcgdump: " + cut.path() +
                               ": the program-name section ends early, after 12 of its 15 bytes\n");
}

// Runs the report and the JSON form on the same bad inputs and expects the same status and message
// from both, with nothing on standard output.
TEST(Json, BadInputGetsWhatTheReportGets)
{
    const TempFile not_pcg(Bytes{'k', 'o', 'r', 'g'});
    // One byte short of the 88-byte header, the longest file that still has to be refused for its
    // length.
    const TempFile short_header(Bytes(87, 'K'));
    const std::vector<std::string> paths = {not_pcg.path(), short_header.path(),
                                            "/nonexistent/pcgdump.pcg", "/"};
    // Comparing with the report alone would pass if both forms were wrong in the same way, so the
    // status is also checked against exit_no_report. The empty output shows that not even the
    // opening brace is printed before the input is accepted.
    for (const std::string& path : paths) {
        const ToolRun report = dump(path);
        const ToolRun json = run_pcgdump({"--json", path});
        EXPECT_EQ(json.status, exit_no_report) << path;
        EXPECT_EQ(json.status, report.status) << path;
        EXPECT_EQ(json.err, report.err) << path;
        EXPECT_EQ(json.out, "") << path;
    }
    // On Linux every write to /dev/full fails for lack of space, so a good input still ends in
    // exit_no_report with the system's message.
    const ToolRun full = run_pcgdump({"--json", demo_path()}, "/dev/full");
    EXPECT_EQ(full.status, exit_no_report);
    EXPECT_EQ(full.err, "pcgdump: write error: No space left on device\n");
}

TEST(Json, OptionsComeBeforeTheFile)
{
    const ToolRun report = dump(demo_path());
    const ToolRun json = run_pcgdump({"--json", demo_path()});
    ASSERT_EQ(json.status, exit_complete);
    EXPECT_EQ(json.out.substr(0, 2), "{\n");
    EXPECT_EQ(json.out.back(), '\n');

    struct Case {
        std::vector<std::string> args;
        const std::string* out;  // the output expected, or nullptr for none
        int status;
        std::string err;
    };
    const std::string path = demo_path();
    // The document on one line: every line break and the indent behind it gone.
    std::string lines;
    for (std::size_t at = 0; at < json.out.size(); ++at) {
        if (json.out[at] != '\n') {
            lines += json.out[at];
            continue;
        }
        while (at + 1 < json.out.size() && json.out[at + 1] == ' ') ++at;
    }
    lines +=
        "\n{\"path\":\"--json\",\"status\":1,\"error\":\"--json: No such file or directory\"}\n"
        "{\"path\":\"other\",\"status\":1,\"error\":\"other: No such file or directory\"}\n";
    const Case cases[] = {
        // Arguments after the file are ignored, options among them, and named.
        {{path, "--json"},
         &report.out,
         exit_complete,
         "pcgdump: arguments after the file are ignored: '--json'\n"},
        // With --json, every argument after the first file is a file of its own, one that looks
        // like an option too: a line for each (JSON Lines).
        {{"--json", path, "--json", "other"},
         &lines,
         exit_no_report,
         "--json: No such file or directory\nother: No such file or directory\n"},
        {{"--json", "--json", path}, &json.out, exit_complete, ""},
        // "--" ends the options.
        {{"--json", "--", path}, &json.out, exit_complete, ""},
        // No file, or an unknown option: nothing on standard output.
        {{"--json"}, nullptr, exit_usage, "pcgdump: no file named; try 'pcgdump --help'\n"},
        {{"--frobnicate", path},
         nullptr,
         exit_usage,
         "pcgdump: unrecognized option '--frobnicate'; try 'pcgdump --help'\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = run_pcgdump(c.args);
        const std::string what = testing::PrintToString(c.args);
        EXPECT_EQ(run.status, c.status) << what;
        EXPECT_EQ(run.out, c.out == nullptr ? "" : *c.out) << what;
        EXPECT_EQ(run.err, c.err) << what;
    }
}

}  // namespace
