// pcgdump -r takes a record whose text is the writer's own, blanks between its tokens aside,
// whole, and reads any other record member by member. A table of documents, each the demo's
// with one change in the writer's layout, is turned back both ways, with the writer's text and
// without it (every record read member by member), and the two must come to the same: the same
// status, the same file, the same message. Blanks between tokens change nothing; what is no
// blank between tokens is the member-by-member reading's to take or refuse.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "json/json.h"
#include "revert/revert.h"
#include "tests/run_tool.h"

namespace {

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

// Answers the document with the change made.
std::string changed(const Change& change)
{
    std::string text = demo_document();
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
// answers the status, the file and what was said on standard error.
Outcome turned_back(const std::string& document, RecordText record_text)
{
    Outcome outcome;
    std::FILE* doc = std::tmpfile();
    std::FILE* file = std::tmpfile();
    std::FILE* said = std::tmpfile();
    EXPECT_TRUE(doc != nullptr && file != nullptr && said != nullptr) << "scratch files made";
    if (doc == nullptr || file == nullptr || said == nullptr) return outcome;
    std::fwrite(document.data(), 1, document.size(), doc);
    std::fflush(doc);
    std::rewind(doc);
    std::fflush(stderr);
    const int saved = dup(2);
    dup2(fileno(said), 2);
    outcome.status = revert_into(fileno(doc), "doc.json", fileno(file), record_text);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    outcome.file = contents(file);
    outcome.message = contents(said);
    std::fclose(doc);
    std::fclose(file);
    std::fclose(said);
    return outcome;
}

class RevertFastPath : public testing::TestWithParam<Change> {};

TEST_P(RevertFastPath, ComesToWhatReadingMemberByMemberDoes)
{
    const Change& change = GetParam();
    const std::string document = changed(change);
    const Outcome whole = turned_back(document, json_record_text);
    const Outcome by_member = turned_back(document, nullptr);
    EXPECT_EQ(whole.status, change.status) << whole.message;
    EXPECT_EQ(whole.status, by_member.status);
    EXPECT_EQ(whole.message, by_member.message);
    EXPECT_TRUE(whole.file == by_member.file) << "the two readings write the same file";
    if (change.same) {
        EXPECT_TRUE(whole.file == read_whole(demo_path())) << "the demo comes back";
    }
    if (change.status != 0) {
#if defined(__EMSCRIPTEN__)
        // Under node, emscripten's standard error is no descriptor that dup2 points at a file:
        // what the refusal said is not caught here.
        GTEST_SKIP() << "needs standard error caught through dup2, which WebAssembly under node "
                        "lacks; the statuses and the files were compared";
#else
        EXPECT_NE(whole.message, "") << "a refusal says why";
#endif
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
};

INSTANTIATE_TEST_SUITE_P(Documents, RevertFastPath, testing::ValuesIn(changes),
                         [](const testing::TestParamInfo<Change>& param) {
                             return param.param.what;
                         });

}  // namespace
