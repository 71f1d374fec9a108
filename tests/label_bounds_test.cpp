// Every label routine, for every code of the signed 16-bit range, the ints at its far ends and
// the ranges its callers pass, answers a NUL-terminated text that fits the buffer it lives in.
//
// A routine that builds its text in a static buffer must end it within that buffer; the sizes
// below are those the vocabulary declares. A constant label must end within its table's
// longest label. Where the callers' ranges promise a narrower text (a report column), that
// narrower bound is checked as well. The terminator is looked for with strnlen bounded by the
// buffer, so the check itself never reads past the buffer, and under the sanitizers any read
// past it by a routine is a finding too.
#include <climits>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vocab/vocab.h"

using namespace pcgdump;

namespace {

// The buffer sizes the vocabulary declares, terminator included.
constexpr std::size_t pitch_class_buf_size = 3;
constexpr std::size_t note_buf_size = 16;
constexpr std::size_t cd_pair_buf_size = 9;
constexpr std::size_t pan_buf_size = 16;
constexpr std::size_t ex_code_buf_size = 4;
constexpr std::size_t time_signature_buf_size = 8;
constexpr std::size_t program_number_buf_size = 4;
constexpr std::size_t program_code_buf_size = 4;
constexpr std::size_t style_buf_size = 4;
constexpr std::size_t digit_pair_buf_size = 3;
constexpr std::size_t tick_buf_size = 7;
constexpr std::size_t tension_buf_size = 30;
constexpr std::size_t chord_buf_size = 40;
constexpr std::size_t mode_number_buf_size = 12;

// Answers the longest text that a buffer of this size holds.
constexpr std::size_t room(std::size_t buffer_size) { return buffer_size - 1; }

// Every code of the signed 16-bit range, then the ints at the far ends of int and just beyond
// 16 bits.
std::vector<int> codes()
{
    std::vector<int> all;
    for (int code = -32768; code <= 32767; ++code) all.push_back(code);
    for (int code : {INT_MIN, INT_MIN + 1, -65537, -65536, 65535, 65536, INT_MAX - 1, INT_MAX})
        all.push_back(code);
    return all;
}

// A few values of each kind for the second argument of a two-argument routine.
const int extremes[] = {INT_MIN, INT_MIN + 1, -32768, -1, 0, 1, 32767, INT_MAX - 1, INT_MAX};

// Checks the texts of one routine against a bound and reports the first few that break it, so
// that one fault does not report sixty thousand times.
class TextBound {
public:
    TextBound(const char* routine, std::size_t longest) : routine_(routine), longest_(longest) {}

    // Checks the text answered for these arguments.
    void check(const char* text, std::initializer_list<long long> arguments)
    {
        if (text != nullptr && strnlen(text, longest_ + 1) <= longest_) return;
        if (++failures_ > 3) return;
        std::string call;
        for (long long a : arguments) call += (call.empty() ? "" : ", ") + std::to_string(a);
        ADD_FAILURE() << routine_ << "(" << call << ") answers a text without its terminator or "
                      << "longer than " << longest_ << " characters";
    }

private:
    const char* routine_;
    std::size_t longest_;
    int failures_ = 0;
};

// A routine of one code and the longest text it may answer for any code.
struct OneCodeRoutine {
    const char* name;
    const char* (*routine)(int);
    std::size_t longest;
};

TEST(LabelBounds, OneCodeRoutinesFitForEveryCode)
{
    const OneCodeRoutine routines[] = {
        // Built in their own buffers.
        {"pitch_class_name", pitch_class_name, room(pitch_class_buf_size)},
        {"pan_label", pan_label, room(pan_buf_size)},
        {"ex_code_label", ex_code_label, room(ex_code_buf_size)},
        {"time_signature_label", time_signature_label, room(time_signature_buf_size)},
        {"program_code_label", program_code_label, room(program_code_buf_size)},
        {"style_label", style_label,
         7},  // the constant "style??"; the built ones are checked below
        {"digit_pair_label", digit_pair_label, room(digit_pair_buf_size)},
        {"tick_label_from_one", tick_label_from_one, room(tick_buf_size)},
        {"tick_label_from_zero", tick_label_from_zero, room(tick_buf_size)},
        {"tension_label", tension_label, room(tension_buf_size)},
        // "BACKING SEQUENCE" is longer than any number in mode_number_buf.
        {"mode_label", mode_label, 16},
        // Constant labels: the longest of each table.
        {"sound_name", sound_name, 10},
        {"on_off_label", on_off_label, 3},
        {"sync_label", sync_label, 4},
        {"mg_wave_label", mg_wave_label, 8},
        {"effect_name", effect_name, 14},
        {"mod_source_label", mod_source_label, 6},
        {"int_ext_mute_label", int_ext_mute_label, 4},
        {"low_high_label", low_high_label, 4},
        {"acc_track_label", acc_track_label, 4},
        {"keyboard_mode_label", keyboard_mode_label, 8},
        {"style_element_label", style_element_label, 13},
        {"chord_type_label", chord_type_label, 8},
        {"scan_mode_label", scan_mode_label, 7},
        {"track_name_label", track_name_label, 13},
    };
    const std::vector<int> all = codes();
    for (const OneCodeRoutine& r : routines) {
        TextBound bound(r.name, r.longest);
        for (int code : all) bound.check(r.routine(code), {code});
    }
}

TEST(LabelBounds, BuiltTextsFitTheirBuffersForEveryCode)
{
    TextBound mode_number("mode_label", room(mode_number_buf_size));
    TextBound mode_int16("mode_label", 6);  // up to "-32768"
    TextBound pan_int16("pan_label", 6);    // up to "R32752"
    TextBound style("style_label", room(style_buf_size));
    TextBound time_signature("time_signature_label", 5);  // up to "16/16"
    for (int code : codes()) {
        // The styles 0 to 55 are built in style_buf; the rest answer the constant.
        if (code >= 0 && code <= 55) style.check(style_label(code), {code});
        time_signature.check(time_signature_label(code), {code});
        const char* mode = mode_label(code);
        // Only the numbers live in mode_number_buf; the names are constants.
        if (mode[0] == '-' || (mode[0] >= '0' && mode[0] <= '9')) {
            mode_number.check(mode, {code});
            if (code >= -32768 && code <= 32767) mode_int16.check(mode, {code});
        }
        if (code >= -32768 && code <= 32767) pan_int16.check(pan_label(code), {code});
    }
}

TEST(LabelBounds, CharacterRoutinesAnswerTheirCharacters)
{
    for (int code : codes()) {
        const char letter = note_letter(code);
        ASSERT_TRUE(letter != '\0' && std::strchr("CDEFGAH?", letter) != nullptr) << code;
        const int sharp = is_sharp(code);
        ASSERT_TRUE(sharp == 0 || sharp == 1) << code;
        for (int segment = 0; segment < 4; ++segment) {
            const char sign = eg_time_sign(code, segment);
            ASSERT_TRUE(sign != '\0' && std::strchr("0+-?", sign) != nullptr)
                << code << ", " << segment;
        }
        for (int segment : extremes) {
            const char sign = eg_time_sign(code, segment);
            ASSERT_TRUE(sign != '\0' && std::strchr("0+-?", sign) != nullptr)
                << code << ", " << segment;
        }
    }
}

TEST(LabelBounds, NoteNamesFitForEveryNoteAndOffset)
{
    TextBound any("note_name", room(note_buf_size));
    for (int note : codes()) {
        for (int offset = -2; offset <= 1; ++offset)
            any.check(note_name(note, offset), {note, offset});
        for (int offset : extremes) any.check(note_name(note, offset), {note, offset});
    }
    for (int offset : extremes)
        for (int note : extremes) any.check(note_name(note, offset), {note, offset});

    // The listings pass keys 0 to 255 and offsets -2 to +1: at most four characters, C#-2 to
    // D#22, so that the key column of the report holds them.
    TextBound key("note_name", 4);
    for (int note = 0; note <= 255; ++note)
        for (int offset = -2; offset <= 1; ++offset)
            key.check(note_name(note, offset), {note, offset});
}

TEST(LabelBounds, OutputPairsAreAlwaysEightCharacters)
{
    TextBound pair("cd_pair_label", room(cd_pair_buf_size));
    TextBound byte("cd_byte_label", room(cd_pair_buf_size));
    // Only the low four bits of each value count: every nibble, and a few values beyond.
    std::vector<int> seconds = {INT_MIN, -32768, -17, -16, -1, 16, 32767, INT_MAX};
    for (int second = 0; second <= 15; ++second) seconds.push_back(second);
    const int swaps[] = {0, 1, INT_MIN};
    for (int code : codes()) {
        for (int swap : swaps) {
            for (int second : seconds)
                pair.check(cd_pair_label(code, second, swap), {code, second, swap});
            const char* label = cd_byte_label(code, swap);
            byte.check(label, {code, swap});
            ASSERT_EQ(std::strlen(label), 8u) << "cd_byte_label(" << code << ", " << swap << ")";
        }
    }
}

TEST(LabelBounds, TwoArgumentParameterLabelsFit)
{
    TextBound mode("kbd_track_mode_label", 7);  // "MODE???"
    const int highs[] = {0, 1, -1, INT_MIN, INT_MAX};
    for (int code : codes())
        for (int high : highs) mode.check(kbd_track_mode_label(code, high), {code, high});

    // The drum listing's pans (0 to 31) and EX codes (0 to 7) fill three columns exactly; an
    // oscillator's pan (0 to 255) fits four.
    for (int code = 0; code <= 31; ++code)
        EXPECT_EQ(std::strlen(pan_label(code)), 3u) << "pan_label(" << code << ")";
    for (int code = 0; code <= 7; ++code)
        EXPECT_EQ(std::strlen(ex_code_label(code)), 3u) << "ex_code_label(" << code << ")";
    TextBound pan("pan_label", 4);
    for (int code = 0; code <= 255; ++code) pan.check(pan_label(code), {code});
}

TEST(LabelBounds, ProgramNumbersAreAlwaysThreeCharacters)
{
    TextBound number("program_number_label", room(program_number_buf_size));
    const int flags[] = {0, 0x7F, 0x80, 0xFF, -1, INT_MIN, INT_MAX};
    for (int code : codes()) {
        for (int f : flags) {
            const char* label = program_number_label(code, f);
            number.check(label, {code, f});
            ASSERT_EQ(std::strlen(label), 3u)
                << "program_number_label(" << code << ", " << f << ")";
        }
    }

    TextBound bytes("program_bytes_label", room(program_code_buf_size));
    for (int low = 0; low <= 255; ++low) {
        for (int high = 0; high <= 255; ++high) {
            const char* label = program_bytes_label(low, high);
            bytes.check(label, {low, high});
            ASSERT_EQ(std::strlen(label), 3u)
                << "program_bytes_label(" << low << ", " << high << ")";
        }
    }
    for (int low : extremes)
        for (int high : extremes) bytes.check(program_bytes_label(low, high), {low, high});
}

TEST(LabelBounds, TicksFitForEveryCount)
{
    // 683.63, the last count counted from one, is the longest.
    TextBound tick("tick_label", room(tick_buf_size));
    for (int ticks = 0; ticks <= 65535; ++ticks)
        for (int from_one = 0; from_one <= 1; ++from_one)
            tick.check(tick_label(ticks, from_one), {ticks, from_one});
    for (int ticks : codes())
        for (int from_one : extremes) tick.check(tick_label(ticks, from_one), {ticks, from_one});
}

TEST(LabelBounds, ChordsFitForEveryTypeTensionAndNote)
{
    // Every type the table holds and some it does not, every combination of the seven
    // tensions and the bits beyond them, and notes of every sign and pitch class kind.
    std::vector<int> types = {INT_MIN, -1, 21, 22, INT_MAX};
    for (int type = 0; type <= 20; ++type) types.push_back(type);
    std::vector<int> tensions = {INT_MIN, -1, 0x80, 0xFF, 0xFFFF, INT_MAX};
    for (int t = 0; t <= 127; ++t) tensions.push_back(t);
    const int notes[] = {INT_MIN, -32768, -1, 0, 1, 11, 13, 255, 32767, INT_MAX};

    TextBound tension("tension_label", 22);  // all seven pieces
    for (int t : tensions) tension.check(tension_label(t), {t});

    TextBound chord("chord_label", room(chord_buf_size));
    TextBound longest("chord_label", 38);  // "C# Chord??? " with all seven tensions, " /C#"
    for (int type : types) {
        for (int t : tensions) {
            for (int bass : notes) {
                for (int root : notes) {
                    const char* label = chord_label(type, t, bass, root);
                    chord.check(label, {type, t, bass, root});
                    longest.check(label, {type, t, bass, root});
                }
            }
        }
    }
}

}  // namespace
