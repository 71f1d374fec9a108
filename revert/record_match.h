// Comparing a record's text in the document with the text pcgdump --json writes for its bytes:
// the same text, the same but for blanks between tokens, or the same but for the values of a
// few fields, found field by field by the places the writer noted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_marks.h"

namespace pcgdump {

// Answers whether the character is a blank that JSON allows between two tokens.
constexpr bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Answers the first character at or behind `at` that is no blank.
inline const char* skip_blanks(const char* at, const char* end)
{
    while (at < end && is_blank(*at)) ++at;
    return at;
}

// What the comparison of a record's text with its written form came to, where it is no place.
inline constexpr std::ptrdiff_t text_differs = -1;  // the document says something else
inline constexpr std::ptrdiff_t text_short = -2;    // the characters at hand end before the record

// One token of a record's text, as far as the comparison reads one: a brace, a colon, a comma, a
// string with no escape and no control character in it, an integer of at most 18 digits with no
// sign on a zero, or true, false or null. Anything else is no such token, and the record is left
// to the document's reader, which knows every token and says what is wrong with one.
struct RecordToken {
    enum Kind : std::uint8_t {
        none,
        open,
        close,
        colon,
        comma,
        key,
        string,
        integer,
        boolean,
        null
    };
    Kind kind = none;
    const char* text = nullptr;  // a key's or string's characters, within its quotation marks
    std::size_t length = 0;
    std::int64_t integer_value = 0;
    bool boolean_value = false;
};

// Reads the token at `at`, past the blanks before it, up to `end`; answers the character behind
// it, or null where there is none of the tokens above.
const char* read_token(const char* at, const char* end, RecordToken& token);

// A field whose member the document gives otherwise than the writer: the place of its mark, the
// field, and its member's characters in the document, from the quotation mark of its key.
struct EditedField {
    int mark = 0;
    MarkedField field;  // which field it is
    const char* begin = nullptr;
    const char* end = nullptr;
};

// The most fields of one record taken as edited; a record edited in more is read member by
// member.
inline constexpr int edited_fields_max = 64;

// Compares the document's text at `text` with the writer's text of `length` characters, which
// has no blank between its tokens, allowing the document the blanks JSON allows: between two
// tokens, never in a string, a number or a word. Where the document's text differs within a
// field's member, reads that member in both texts token by token: where its keys, colons and
// braces are the writer's and only its values differ, the field is noted in `edits` (their
// count in `*edited`) and the comparison goes on behind it. `marks` are the writer's places
// in the writer's text, for a record of this layout. Answers the place in the document's text
// of the character that matches the writer's last one; text_short; or text_differs, where the
// two differ otherwise: outside a field's member, in a field's keys or braces, in a token the
// comparison does not read, or in more than edited_fields_max fields.
std::ptrdiff_t match_edited(const char* text, const char* end, const char* written,
                            std::size_t length, const FieldMarks& marks, const RecordLayout& layout,
                            EditedField* edits, int* edited);

}  // namespace pcgdump
