// The fuzzers' strict JSON check, on texts that are JSON and texts that only look like it.
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "fuzz/json_syntax.h"

using namespace pcgdump;

namespace {

// The size goes along with the pointer, so a NUL inside the text is checked as a byte and doesn't
// end it.
bool ok(const std::string& text) { return json_syntax_ok(text.data(), text.size()); }

TEST(JsonSyntax, AcceptsJson)
{
    // DEL (0x7F) may stand raw in a string, since JSON bars only characters below 0x20.
    for (const std::string& text : std::initializer_list<std::string>{
             "{}", " [ ] ", "0", "-0.5e+3", "\"\\u00e9\\n\\\"\"",
             "{\"a\":[1,true,null],\"b\":{}}\n", "\"\xC3\xA9\xEF\xBF\xBD\x7F\""})
        EXPECT_TRUE(ok(text)) << text;
}

TEST(JsonSyntax, RejectsWhatIsNotJson)
{
    // A repeated key counts as an error here. C0 AF is an overlong '/', ED A0 80 the surrogate
    // U+D800. Without the length 3, the last text would shrink to a lone quote and no longer test
    // the NUL.
    for (const std::string& text : std::initializer_list<std::string>{
             "", "{", "[1,]", "{\"a\":1,}", "{\"a\":1,\"a\":2}", "01", "1.", "NaN", "'a'", "\"a",
             "\"\x01\"", "\"\\x\"", "\"\\u12G4\"", "\"\xE9\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"",
             "{} {}", "tru", std::string("\"\0\"", 3)})
        EXPECT_FALSE(ok(text)) << text;
}

}  // namespace
