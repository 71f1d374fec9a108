// The listings' memos of the label library's texts: each code's text, the first time and from
// the memo after it, is the text the library's routine answers, for the codes a memo keeps and
// for those beyond it.
#include <string>

#include <gtest/gtest.h>

#include "listing/label_texts.h"
#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

std::string text_of(OutString s) { return std::string(s.text, s.length); }

// Codes below, within and beyond a memo's 256.
constexpr int first_code = -300;
constexpr int last_code = 70000;

// Expects the memo's text of every code, asked twice, to be the routine's; memo and routine
// take the code alone.
template <class Memo, class Routine>
void expect_like_routine(const char* what, Memo memo, Routine routine)
{
    for (int round = 0; round < 2; ++round) {
        for (int code = first_code; code <= last_code; ++code) {
            const std::string got = text_of(memo(code));
            ASSERT_EQ(got, std::string(routine(code))) << what << " of " << code;
        }
    }
}

TEST(LabelTexts, EveryCodeGivesTheLibrarysText)
{
    expect_like_routine("pan_text", pan_text, pan_label);
    expect_like_routine("ex_code_text", ex_code_text, ex_code_label);
    expect_like_routine("on_off_text", on_off_text, on_off_label);
    expect_like_routine("sync_text", sync_text, sync_label);
    expect_like_routine("mg_wave_text", mg_wave_text, mg_wave_label);
    expect_like_routine("effect_text", effect_text, effect_name);
    expect_like_routine("mod_source_text", mod_source_text, mod_source_label);
    expect_like_routine("sound_text", sound_text, sound_name);
    for (int other = -3; other <= 2; ++other) {
        SCOPED_TRACE("second argument " + std::to_string(other));
        expect_like_routine(
            "note_text", [other](int code) { return note_text(code, other); },
            [other](int code) { return note_name(code, other); });
        expect_like_routine(
            "cd_byte_text", [other](int code) { return cd_byte_text(code, other); },
            [other](int code) { return cd_byte_label(code, other); });
        expect_like_routine(
            "kbd_track_mode_text", [other](int code) { return kbd_track_mode_text(code, other); },
            [other](int code) { return kbd_track_mode_label(code, other); });
    }
}

TEST(LabelTexts, EveryFlagByteGivesTheLibrarysSigns)
{
    for (int round = 0; round < 2; ++round) {
        for (int flags = -300; flags <= 700; ++flags) {
            const TimeSigns signs = time_signs(flags);
            for (int segment = 0; segment < 4; ++segment)
                ASSERT_EQ(signs.sign[segment], eg_time_sign(flags, segment))
                    << "flags " << flags << ", segment " << segment;
        }
    }
}

}  // namespace
