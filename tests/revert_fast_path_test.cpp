// pcgdump -r takes a record whose text is the writer's own, blanks between its tokens aside,
// whole; one that differs only in the values of some fields, at those fields alone; and reads
// any other record member by member. A table of documents, each the demo's with one change in
// the writer's layout, is turned back both ways, with the writer's text and without it (every
// record read member by member), and the two must come to the same: the same status, the same
// file, the same message. Blanks between tokens change nothing; an edited value, and what is no
// blank between tokens, is the member-by-member reading's to take or refuse.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "format/field_marks.h"
#include "format/field_model.h"
#include "json/json.h"
#include "revert/revert.h"
#include "tests/run_tool.h"
#include "tests/test_platform.h"

namespace {

using pcgdump::FieldMarks;
using pcgdump::json_record_text;
using pcgdump::RecordText;
using pcgdump::revert_into;

// One change to the demo's document: each `from` (every one where `every` is set, else the
// first) becomes `to`, and what the document then gives.
struct Change {
    std::string what;    // the test's name for the case
    std::string from;    // a text of the demo's document
    std::string to;      // what it becomes
    int status = 0;      // pcgdump -r's exit status
    bool every = false;  // every place `from` stands, not only its first
    bool same = false;   // the demo file itself comes back
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.what; }

// The demo's document, made once.
const std::string& demo_document()
{
    static const std::string document = run_pcgdump({"--json", demo_path()}).out;
    return document;
}

// Answers the text with the change made.
std::string changed(const Change& change, std::string text = demo_document())
{
    std::size_t at = text.find(change.from);
    EXPECT_NE(at, std::string::npos) << "the demo's document holds " << change.from;
    while (at != std::string::npos) {
        text.replace(at, change.from.size(), change.to);
        if (!change.every) break;
        at = text.find(change.from, at + change.to.size());
    }
    return text;
}

// Answers the contents of a file from its start.
std::string contents(std::FILE* file)
{
    std::string text;
    std::rewind(file);
    char block[4096];
    for (std::size_t got = 0; (got = std::fread(block, 1, sizeof block, file)) > 0;)
        text.append(block, got);
    return text;
}

// What turning a document back came to.
struct Outcome {
    int status = -1;
    std::string file;
    std::string message;
};

// Turns the document back into a file, with the writer's text of records or without, and
// answers the status, the file and what was said on standard error, which goes into a file of
// the test's own that is removed with the case.
Outcome turned_back(const std::string& document, RecordText record_text)
{
    Outcome outcome;
    std::FILE* doc = std::tmpfile();
    std::FILE* file = std::tmpfile();
    const TempFile said(Bytes{});
    EXPECT_TRUE(doc != nullptr && file != nullptr) << "scratch files made";
    if (doc == nullptr || file == nullptr) {
        if (doc != nullptr) std::fclose(doc);
        if (file != nullptr) std::fclose(file);
        return outcome;
    }
    std::fwrite(document.data(), 1, document.size(), doc);
    std::fflush(doc);
    std::rewind(doc);
    const int saved = stderr_to_file(said.path());
    EXPECT_GE(saved, 0) << "standard error pointed at " << said.path();
    if (saved >= 0) {
        outcome.status = revert_into(fileno(doc), "doc.json", fileno(file), record_text);
        stderr_back(saved);
    }
    outcome.file = contents(file);
    outcome.message = read_whole(said.path());
    std::fclose(doc);
    std::fclose(file);
    return outcome;
}

// Turns the document back both ways, with the writer's text and member by member, and checks
// that both come to the status expected, the same message and the same file; answers what the
// writer's way came to.
Outcome turned_back_both_ways(const std::string& document, int status)
{
    Outcome whole = turned_back(document, json_record_text);
    const Outcome by_member = turned_back(document, nullptr);
    EXPECT_EQ(whole.status, status) << whole.message;
    EXPECT_EQ(whole.status, by_member.status);
    EXPECT_EQ(whole.message, by_member.message);
    EXPECT_TRUE(whole.file == by_member.file) << "the two readings write the same file";
    return whole;
}

class RevertFastPath : public testing::TestWithParam<Change> {};

TEST_P(RevertFastPath, ComesToWhatReadingMemberByMemberDoes)
{
    const Change& change = GetParam();
    const Outcome whole = turned_back_both_ways(changed(change), change.status);
    if (change.same) {
        EXPECT_TRUE(whole.file == read_whole(demo_path())) << "the demo comes back";
    }
    if (change.status != 0) {
        EXPECT_NE(whole.message, "") << "a refusal says why";
    }
}

// Edits in several places of the same records, in the order of the writer: the record's own
// fields, the first block's, the second block's. Each pair of changes is made in the demo's
// document, both in its first program record at least.
TEST(RevertFastPath, EditsInSeveralPlacesOfARecordComeToWhatReadingMemberByMemberDoes)
{
    struct Edits {
        Change first;
        Change second;
    };
    const Edits table[] = {
        {{"ARecordsFieldAndTheFirstBlocks", "\"interval\":5,\"detune\":0,",
          "\"interval\":5,\"detune\":1,", 0, false, false},
         {"", "\"osc1\":{\"peg\":-8,", "\"osc1\":{\"peg\":-7,", 0, false, false}},
        {{"BothBlocksOfEveryRecord", "\"osc1\":{\"peg\":-8,", "\"osc1\":{\"peg\":-9,", 0, true,
          false},
         {"", "\"osc2\":{\"peg\":10,", "\"osc2\":{\"peg\":11,", 0, true, false}},
        {{"TheSecondBlockOutOfRange", "\"osc1\":{\"peg\":-8,", "\"osc1\":{\"peg\":-7,", 2, false,
          false},
         {"", "\"osc2\":{\"peg\":10,", "\"osc2\":{\"peg\":200,", 2, false, false}},
    };
    for (const Edits& edits : table) {
        SCOPED_TRACE(edits.first.what);
        const Outcome whole =
            turned_back_both_ways(changed(edits.second, changed(edits.first)), edits.first.status);
        EXPECT_FALSE(whole.file == read_whole(demo_path())) << "the file is another";
    }
}

const Change changes[] = {
    // Blanks between tokens: the demo comes back.
    {"NothingChanged", "\"version\"", "\"version\"", 0, false, true},
    {"BlankBehindEveryIndex", "{\"index\":", "{\"index\": ", 0, true, true},
    {"BlankBehindEveryOpeningBrace", "{\"index\":", "{ \"index\":", 0, true, true},
    {"EveryMemberOnItsOwnLine", ",\"", ",\n        \"", 0, true, true},
    {"BlanksAroundEveryColon", "\":", "\"\t :  ", 0, true, true},
    {"BlanksBeforeEveryClosingBrace", "}", " \n}", 0, true, true},
    {"LinesEndingInCarriageReturns", "\n", "\r\n", 0, true, true},
    {"BlanksAroundCommasInBlocks", "},\"", "} ,\r\"", 0, true, true},
    // Another order, another spelling of the same values: the demo comes back.
    {"ProgramBeforeIndex", "{\"index\":3,\"program\":\"D14\",", "{\"program\":\"D14\",\"index\":3,",
     0, false, true},
    {"SlotBeforeIndex", "{\"index\":2,\"slot\":2,", "{\"slot\":2,\"index\":2,", 0, false, true},
    {"AnEscapeInAName", "\"name\":\"A.Piano 1\"", "\"name\":\"A\\u002EPiano 1\"", 0, false, true},
    {"AnEscapeInAProgram", "\"program\":\"D14\"", "\"program\":\"D\\u00314\"", 0, false, true},
    {"AnEscapeInAKey", "{\"index\":4,", "{\"ind\\u0065x\":4,", 0, false, true},
    {"ALabelInCapitals", "\"label\":\"Tap 1\"", "\"label\":\"TAP 1\"", 0, false, true},
    // A value edited, with blanks: another file, the same both ways.
    {"AnOffsetEditedWithBlanks", "\"level_offset\":-24,", "\"level_offset\" : -23 ,", 0, false,
     false},
    {"AnIntervalEdited", "\"interval\":5,", "\"interval\":\n6,", 0, false, false},
    // Blanks within a token, or another member: refused as before.
    {"ABlankAddedWithinAName", "\"name\":\"Organ 1\"", "\"name\":\"Organ  1\"", 0, false, false},
    {"ABlankWithinANumber", "\"interval\":-11,", "\"interval\":-1 1,", 2, false, false},
    {"ABlankWithinAnIndex", "{\"index\":10,", "{\"index\":1 0,", 2, false, false},
    {"ABlankWithinAKey", "\"name_raw\"", "\"name_raw \"", 2, false, false},
    {"ABlankWithinRawBytes", "\"raw\":\"470023F2", "\"raw\":\"4700 23F2", 2, false, false},
    {"ABlankWithinAWord", "\"value\":true", "\"value\":tr ue", 2, false, false},
    {"AnUnexpectedKey", "{\"index\":5,\"program\":\"D16\"",
     "{\"index\":5,\"extra\":1,\"program\":\"D16\"", 2, false, false},
    {"ANameGivenTwice", "\"name\":\"Clavi\",", "\"name\":\"Clavi\",\"name\":\"Clavi\",", 2, false,
     false},
    {"AnIndexNotItsPlace", "{\"index\":6,\"program\":\"D17\"", "{\"index\": 7,\"program\":\"D17\"",
     2, false, false},
    {"ASlotNotItsPlace", "{\"index\":1,\"slot\":1,", "{\"index\":1, \"slot\" : 2,", 2, false,
     false},
    {"AKindNotTheRecords", "\"kind\":\"single\"", "\"kind\" : \"double\"", 2, false, false},
    {"ANulInALabel", "\"label\":\"Tap 1\"", "\"label\":\"Tap 1\\u0000x\"", 2, false, false},
    {"ATabWithinAName", "\"name\":\"Marimba\"", "\"name\":\"Mar\timba\"", 2, false, false},
    {"NoUtf8WithinAName", "\"name\":\"Vibes\"",
     "\"name\":\"Vi\xFF"
     "bes\"",
     2, false, false},
    {"ARecordCutShort", ",\"bytes10_21\":\"000000000000430000000000\"}", "", 2, false, false},
    // Values edited in the writer's layout, the rest of each record as written: a label in
    // other letters names the same value, and the demo comes back.
    {"EveryLabelOnInSmallLetters", "\"label\":\"ON\"", "\"label\":\"on\"", 0, true, true},
    {"ANoteLabelInSmallLetters", "\"label\":\"A#3\"", "\"label\":\"a#3\"", 0, false, true},
    {"ALabelWithBlanksAtItsEnds", "\"label\":\"Tap 1\"", "\"label\":\" Tap 1 \"", 0, false, true},
    {"TheRawBytesOfANameEditedItsFieldsNot", "\"raw\":\"412E5069616E6F2031",
     "\"raw\":\"422E5069616E6F2031", 0, false, true},
    // Another file, the same both ways.
    {"ANumberEditedInEveryProgram", "\"detune\":0,", "\"detune\":3,", 0, true, false},
    {"ANumberEditedWithBlanksAroundIt", "\"detune\":0,\"delay\":16,",
     "\"detune\" : 3 ,\n \"delay\":17,", 0, false, false},
    {"ANumberInAnEntryEditedEverywhere", "\"level_offset\":24,", "\"level_offset\":-7,", 0, true,
     false},
    {"AValueAndItsLabelEdited", "\"vdf_kbd_key\":{\"value\":70,\"label\":\"A#3\"}",
     "\"vdf_kbd_key\":{\"value\":71,\"label\":\"h3\"}", 0, false, false},
    {"AValueEditedLongerAndShorter", "\"interval\":5,", "\"interval\":-12,", 0, true, false},
    {"APartAndItsLabelEdited", "\"mono\":{\"value\":true,\"label\":\"Mono\"}",
     "\"mono\":{\"value\":false,\"label\":\"Poly\"}", 0, true, false},
    {"APartOfAPartEdited", "\"osc\":{\"value\":true,\"label\":\"ON\"}",
     "\"osc\":{\"value\":false,\"label\":\"OFF\"}", 0, false, false},
    {"ASignEdited", "\"vdf_kbd_time_signs\":{\"value\":12,\"at\":\"0\"",
     "\"vdf_kbd_time_signs\":{\"value\":12,\"at\":\"-\"", 0, true, false},
    {"ABitFieldsValueEditedItsPartsNot", "\"mg_flags\":{\"value\":161,",
     "\"mg_flags\":{\"value\":160,", 0, true, false},
    {"ANameEdited", "\"name\":\"A.Piano 1\",\"name_raw\"", "\"name\":\"B-Piano 1\",\"name_raw\"", 0,
     true, false},
    {"ANameAndItsRawBytesEdited", "\"name\":\"A.Piano 1\",\"name_raw\":\"412E",
     "\"name\":\"Q.Piano 1\",\"name_raw\":\"512E", 0, false, false},
    {"AnOscModeAndItsLabelEdited", "\"osc_mode\":{\"value\":0,\"label\":\"Single\"}",
     "\"osc_mode\":{\"value\":0,\"label\":\"single\"}", 0, true, true},
    // Edited values that the reader refuses, with the same message both ways.
    {"AValueEditedItsLabelNot", "\"vdf_kbd_key\":{\"value\":70,\"label\":\"A#3\"}",
     "\"vdf_kbd_key\":{\"value\":71,\"label\":\"A#3\"}", 2, false, false},
    {"ALabelEditedItsValueNot", "\"label\":\"A#3\"", "\"label\":\"H3\"", 2, false, false},
    {"ALabelNoValueHas", "\"label\":\"Tap 1\"", "\"label\":\"Tap 99\"", 2, false, false},
    {"AnOscModeEditedAgainstItsKind", "\"osc_mode\":{\"value\":0,\"label\":\"Single\"}",
     "\"osc_mode\":{\"value\":1,\"label\":\"Double\"}", 2, false, false},
    {"ANumberOutOfRange", "\"interval\":5,", "\"interval\":500,", 2, false, false},
    {"ANameTooLong", "\"name\":\"A.Piano 1\",", "\"name\":\"A.Piano 100\",", 2, false, false},
    {"AStringForANumber", "\"detune\":0,", "\"detune\":\"0\",", 2, false, false},
    {"ANumberForALabel", "\"label\":\"Tap 1\"", "\"label\":1", 2, false, false},
    {"TrueForANumber", "\"detune\":0,", "\"detune\":true,", 2, false, false},
    {"NullForANumber", "\"detune\":0,", "\"detune\":null,", 2, false, false},
    {"AKeyEdited", "\"detune\":0,", "\"detuned\":0,", 2, false, false},
    {"ALabelsKeyEdited", "\"label\":\"Tap 1\"", "\"Label\":\"Tap 1\"", 2, false, false},
    {"AMemberAddedToAField", "\"label\":\"Tap 1\"", "\"label\":\"Tap 1\",\"more\":1", 2, false,
     false},
    {"AFieldGivenAsAnObject", "\"detune\":0,", "\"detune\":{\"value\":0},", 2, false, false},
    // Numbers the comparison leaves to the reader, which takes or refuses them as ever.
    {"MinusZero", "\"detune\":0,", "\"detune\":-0,", 0, false, true},
    {"ALeadingZero", "\"detune\":0,", "\"detune\":007,", 2, false, false},
    {"AFraction", "\"detune\":0,", "\"detune\":1.5,", 2, false, false},
    {"AnExponent", "\"detune\":0,", "\"detune\":1e1,", 2, false, false},
    {"NineteenDigits", "\"detune\":0,", "\"detune\":1234567890123456789,", 2, false, false},
    {"AnEscapeInAnEditedLabel", "\"label\":\"Tap 1\"", "\"label\":\"Tap\\u00201\"", 0, false, true},
    {"ALowerCaseDigitInRawBytes", "\"raw\":\"412E5069616E6F2031", "\"raw\":\"412e5069616E6F2031", 2,
     false, false},
};

INSTANTIATE_TEST_SUITE_P(Documents, RevertFastPath, testing::ValuesIn(changes),
                         [](const testing::TestParamInfo<Change>& param) {
                             return param.param.what;
                         });

// Answers the bytes of the hexadecimal digits behind the first `key` behind `from` in the
// demo's document.
std::vector<std::uint8_t> hex_behind(const std::string& key, const std::string& from)
{
    const std::string& document = demo_document();
    const std::size_t at = document.find(key, document.find(from));
    std::vector<std::uint8_t> bytes;
    if (at == std::string::npos) return bytes;
    for (std::size_t i = at + key.size();
         std::isxdigit(document[i]) && std::isxdigit(document[i + 1]); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(document.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The writer notes, for each field of a record, where its member begins in the record's text,
// at its key's quotation mark, in the order of the fields: every field of the record's layout
// and of its blocks once, as marked_field names them.
TEST(RecordMarks, EachFieldsMemberStandsWhereItsMarkSays)
{
    struct Record {
        const char* what;
        int section;
        int slot;
        const pcgdump::RecordLayout& layout;
        std::vector<std::uint8_t> bytes;
    };
    const Record records[] = {
        {"a name record", 0, 0, pcgdump::name_record_layout,
         hex_behind("\"name_raw\":\"", "\"names\"")},
        {"a drum entry", 1, 0, pcgdump::drum_entry_layout, hex_behind("\"raw\":\"", "\"kits\"")},
        {"a program record", 2, 0, pcgdump::program_record_layout,
         hex_behind("\"raw\":\"", "\"programs\"")},
    };
    static char text[pcgdump::json_record_room];
    static FieldMarks marks;
    for (const Record& record : records) {
        SCOPED_TRACE(record.what);
        ASSERT_EQ(record.bytes.size(), static_cast<std::size_t>(record.layout.size));
        const std::size_t length = json_record_text(record.section, 0, record.slot,
                                                    record.bytes.data(), text, sizeof text, &marks);
        ASSERT_GT(length, 0U);
        const std::string written(text, length);
        EXPECT_NE(demo_document().find(written), std::string::npos)
            << "the record's text is the document's";
        // The fields' names in the layout's order, a block's fields behind the block's name, and
        // the name of the field each mark says it is.
        std::vector<std::string> expected;
        for (const pcgdump::Field& field : record.layout.fields) {
            if (field.type != pcgdump::FieldType::block) {
                expected.emplace_back(field.name);
                continue;
            }
            for (const pcgdump::Field& inner : field.layout->fields)
                expected.push_back(std::string(field.name) + "." + inner.name);
        }
        ASSERT_EQ(static_cast<std::size_t>(marks.count), expected.size());
        const char* behind = text;
        for (int m = 0; m < marks.count; ++m) {
            const std::string& name = expected[static_cast<std::size_t>(m)];
            const std::size_t dot = name.find('.');
            const std::string key = dot == std::string::npos ? name : name.substr(dot + 1);
            SCOPED_TRACE(name);
            const pcgdump::MarkedField field = pcgdump::marked_field(record.layout, m);
            ASSERT_NE(field.field, nullptr);
            EXPECT_EQ(field.field->name, key);
            const int place = dot == std::string::npos           ? 0
                              : name.compare(0, 5, "osc2.") == 0 ? 2
                                                                 : 1;
            EXPECT_EQ(field.place, place);
            const char* const begin = marks.begins[m];
            ASSERT_GT(begin, behind) << "the marks come in the text's order";
            ASSERT_LT(begin, text + length);
            EXPECT_EQ(std::string(begin, key.size() + 3), "\"" + key + "\":");
            const bool opens_block = dot != std::string::npos &&
                                     (m == 0 || expected[static_cast<std::size_t>(m - 1)].compare(
                                                    0, dot + 1, name, 0, dot + 1) != 0);
            EXPECT_EQ(begin[-1] == '{', opens_block)
                << "a block's first field begins its object, another field is behind a comma";
            EXPECT_TRUE(begin[-1] == '{' || begin[-1] == ',');
            behind = begin;
        }
    }
}

}  // namespace
