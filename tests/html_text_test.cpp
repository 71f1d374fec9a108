// The page's texts: the system's own and the command line's read as UTF-8, the file's names as
// 8-bit characters; markup's characters as references and every byte that cannot stand as
// U+FFFD, wherever in a long text they fall.
#include <cstdio>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "html/html_text.h"
#include "output/out.h"
#include "tests/pcg_image.h"
#include "tests/test_platform.h"

using namespace pcgdump;

namespace {

// Runs a writer in this process with standard output sent to a file for the while, and
// answers what it printed. The test helpers' redirection works under node too, where a copy of
// descriptor 1 does not bring standard output back.
template <class Write>
std::string printed(Write write)
{
    const std::string out_path = temp_path("html-text-out");
    const int saved = stdout_to_file(out_path);
    EXPECT_GE(saved, 0);
    write();
    EXPECT_EQ(out_flush(), 0);
    stdout_back(saved);
    std::string text = read_whole(out_path);
    std::remove(out_path.c_str());
    return text;
}

// A text given to one writer and what the page shows of it.
struct TextCase {
    // cppcheck-suppress unusedStructMember ; it names the case, in the suite's name generator
    const char* what;
    std::string input;
    std::string shown;
};

// The case as the suite's listing names it: by what it holds, not by its bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.what; }

// A run of plain characters, long enough that the writer takes it eight bytes at a time.
const std::string plain = "Oscillator 1 velocity filter";

// Every case at every offset from 0 to 9 behind the plain run, so that each kind of byte
// falls at every place of an eight-byte word and across the writer's chunks.
std::string behind(std::size_t offset, const std::string& text)
{
    return plain.substr(0, offset) + text;
}

class HtmlTextCases : public testing::TestWithParam<TextCase> {};

TEST_P(HtmlTextCases, ShowsTheTextAsText)
{
    const TextCase& c = GetParam();
    for (std::size_t offset = 0; offset < 10; ++offset) {
        const std::string input = behind(offset, c.input);
        EXPECT_EQ(printed([&] { html_text(input.c_str(), input.size()); }), behind(offset, c.shown))
            << "offset " << offset;
        EXPECT_EQ(printed([&] { html_text(input.c_str()); }), behind(offset, c.shown))
            << "offset " << offset << ", NUL-terminated";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HtmlTextCases,
    testing::Values(TextCase{"plain", "Cutoff and resonance", "Cutoff and resonance"},
                    TextCase{"markup", "a<b>&\"c'd", "a&lt;b&gt;&amp;&quot;c&#39;d"},
                    TextCase{"controls, as a terminal shows them",
                             std::string("a\tb\x1F"
                                         "c\x7F"
                                         "d",
                                         7),
                             "a?b?c?d"},
                    TextCase{"valid UTF-8", "\xC3\xA9t\xE2\x82\xAC\xF0\x9F\x8E\xB9",
                             "\xC3\xA9t\xE2\x82\xAC\xF0\x9F\x8E\xB9"},
                    TextCase{"C1 control, a replacement for each of its bytes", "x\xC2\x85y",
                             "x\xEF\xBF\xBD\xEF\xBF\xBDy"},
                    TextCase{"stray and cut bytes", "\x80z\xFF\xE2\x82",
                             "\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD"
                             "\xEF\xBF\xBD"},
                    TextCase{"long text with markup",
                             std::string(300, 'x') + "<" + std::string(300, 'y'),
                             std::string(300, 'x') + "&lt;" + std::string(300, 'y')}),
    [](const testing::TestParamInfo<TextCase>& param) {
        std::string name;
        for (const char* p = param.param.what; *p != 0; ++p)
            name += (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')
                        ? *p
                        : '_';
        return name;
    });

TEST(HtmlText, ALengthEndsTheTextBeforeItsNulAndANulBeforeItsLength)
{
    EXPECT_EQ(printed([] { html_text("abc<def", 4); }), "abc&lt;");
    const std::string with_nul("abcdefghij\0klm", 14);
    EXPECT_EQ(printed([&] { html_text(with_nul.c_str(), with_nul.size()); }), "abcdefghij");
    EXPECT_EQ(printed([] { html_text("\xE2\x82\xAC", 2); }), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(HtmlText, ANameShowsEveryByteAsTheKeyboardsCharacterOrTheReplacement)
{
    // Every byte value once, in order, across more than one chunk of the writer.
    std::string bytes;
    for (int round = 0; round < 2; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    std::string expected;
    for (int round = 0; round < 2; ++round) {
        for (int b = 0; b < 256; ++b) {
            if (b == '&')
                expected += "&amp;";
            else if (b == '<')
                expected += "&lt;";
            else if (b == '>')
                expected += "&gt;";
            else if (b == '"')
                expected += "&quot;";
            else if (b == '\'')
                expected += "&#39;";
            else if (b >= 0x20 && b < 0x7F)
                expected += static_cast<char>(b);
            else if (b >= 0xA0)
                expected +=
                    {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
            else
                expected += "?";
        }
    }
    // NOLINTNEXTLINE(*-reinterpret-cast): the text's characters are the name's bytes
    const auto* name = reinterpret_cast<const std::uint8_t*>(bytes.data());
    EXPECT_EQ(printed([&] { html_name(name, static_cast<int>(bytes.size())); }), expected);
    EXPECT_EQ(printed([&] { html_name(name + 0x41, 3); }), "ABC");
    EXPECT_EQ(printed([&] { html_name(name, 0); }), "");
}

}  // namespace
