#include "revert/record_match.h"

#include <array>
#include <cstring>

namespace pcgdump {

namespace {

// The longest string the comparison reads as a token: longer than any key, label, name or
// record's bytes in hexadecimal; a longer one is left to the document's reader.
constexpr std::size_t token_string_max = 4096;

// Whether each character stands for itself in a string: neither its quotation mark, nor an
// escape's backslash, nor a control character.
constexpr std::array<bool, 256> plain_characters = [] {
    std::array<bool, 256> plain{};
    for (std::size_t c = 0x20; c < plain.size(); ++c) plain[c] = c != '"' && c != '\\';
    return plain;
}();

// The most digits of an integer the comparison reads: any such number fits 64 bits.
constexpr int token_digits_max = 18;

// Answers how many characters at `a` and at `b`, of at most `count`, agree from the first on.
// Most records agree to their end, or but for a few values: the library's comparison, the
// fastest there is, looks at the whole first, and then at halves, down to a few characters.
std::size_t agreeing(const char* a, const char* b, std::size_t count)
{
    if (std::memcmp(a, b, count) == 0) return count;
    std::size_t low = 0;  // the characters before `low` agree; one before `high` differs
    std::size_t high = count;
    while (high - low > 16) {
        const std::size_t middle = low + (high - low) / 2;
        if (std::memcmp(a + low, b + low, middle - low) == 0)
            low = middle;
        else
            high = middle;
    }
    while (a[low] == b[low]) ++low;
    return low;
}

// Answers whether the character of the writer's text, met outside a string, ends or begins a
// token on its own: a brace, a bracket, a colon, a comma or a string's quotation mark.
constexpr bool is_punctuation(char c)
{
    return c == '{' || c == '}' || c == '[' || c == ']' || c == ':' || c == ',' || c == '"';
}

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Answers whether the word at `at` is `word`.
template <std::size_t size>
bool is_word_at(const char* at, const char* end, const char (&word)[size])
{
    return static_cast<std::size_t>(end - at) >= size - 1 && std::memcmp(at, word, size - 1) == 0;
}

// Reads the integer at `at` into the token; answers the character behind it, or null.
const char* read_integer(const char* at, const char* end, RecordToken& token)
{
    const bool minus = *at == '-';
    const char* digit = minus ? at + 1 : at;
    if (digit == end || !is_digit(*digit)) return nullptr;
    // A leading zero is no JSON number, and minus zero is left to the reader, which tells it.
    if (*digit == '0') {
        if (minus || (digit + 1 < end && is_digit(digit[1]))) return nullptr;
    }
    std::int64_t value = 0;
    int digits = 0;
    for (; digit < end && is_digit(*digit); ++digit) {
        if (++digits > token_digits_max) return nullptr;
        value = value * 10 + (*digit - '0');
    }
    token.kind = RecordToken::integer;
    token.integer_value = minus ? -value : value;
    return digit;
}

constexpr bool is_scalar(RecordToken::Kind kind)
{
    return kind == RecordToken::string || kind == RecordToken::integer ||
           kind == RecordToken::boolean || kind == RecordToken::null;
}

// Answers whether two scalar tokens of one kind say the same.
bool same_value(const RecordToken& a, const RecordToken& b)
{
    switch (a.kind) {
    case RecordToken::string:
        return a.length == b.length && std::memcmp(a.text, b.text, a.length) == 0;
    case RecordToken::integer: return a.integer_value == b.integer_value;
    case RecordToken::boolean: return a.boolean_value == b.boolean_value;
    default: return true;
    }
}

// Answers the place behind the string of the writer's text whose quotation mark is at `at`.
std::size_t behind_string(const char* written, std::size_t at, std::size_t length)
{
    for (++at;;) {
        while (at < length && plain_characters[static_cast<unsigned char>(written[at])]) ++at;
        if (at >= length || written[at] != '\\') break;
        at += 2;  // an escape, and the character it escapes
    }
    return at + 1;  // the closing quotation mark
}

// The place of the value token of the writer's text at which, or just behind which, the
// document's text differs.
struct TokenPlace {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool found = false;
};

// Finds, among the tokens of the writer's member from `begin` to `stop` (a brace, a colon and a
// comma are no value), the last that begins at or before `w`: where `w` is within it or just
// behind its end, that token is where the two texts differ.
TokenPlace written_token_at(const char* written, std::size_t begin, std::size_t stop, std::size_t w)
{
    TokenPlace place;
    std::size_t at = begin;
    while (at < stop && at <= w) {
        const char c = written[at];
        if (c == '{' || c == '}' || c == ':' || c == ',') {
            ++at;
            continue;
        }
        place.begin = at;
        if (c == '"') {
            at = behind_string(written, at, stop);
        } else {
            while (at < stop && written[at] != ',' && written[at] != '}') ++at;
        }
        place.end = at;
    }
    place.found = at > begin && place.begin <= w && w <= place.end;
    return place;
}

// Answers the place behind the member of the writer's text whose key begins at `at`: behind its
// value, a string, a number, a word or an object, and for a text field behind its raw bytes'
// member, which follows it.
std::size_t member_end(const char* written, std::size_t at, std::size_t length, bool text)
{
    for (int members = text ? 2 : 1; members > 0 && at < length; --members) {
        if (members == 1 && text) ++at;               // the comma between a text and its raw bytes
        at = behind_string(written, at, length) + 1;  // the key and its colon
        if (at >= length) break;
        if (written[at] == '"') {
            at = behind_string(written, at, length);
        } else if (written[at] == '{') {
            int depth = 0;
            for (; at < length; ++at) {
                if (written[at] == '"')
                    at = behind_string(written, at, length) - 1;
                else if (written[at] == '{')
                    ++depth;
                else if (written[at] == '}' && --depth == 0)
                    break;
            }
            ++at;
        } else {
            while (at < length && written[at] != ',' && written[at] != '}') ++at;
        }
    }
    return at < length ? at : length;
}

}  // namespace

const char* read_token(const char* at, const char* end, RecordToken& token)
{
    if (at < end && is_blank(*at)) at = skip_blanks(at, end);
    if (at == end) return nullptr;
    switch (*at) {
    case '{': token.kind = RecordToken::open; return at + 1;
    case '}': token.kind = RecordToken::close; return at + 1;
    case ':': token.kind = RecordToken::colon; return at + 1;
    case ',': token.kind = RecordToken::comma; return at + 1;
    case '"': {
        const char* const begin = at + 1;
        const auto room = static_cast<std::size_t>(end - begin);
        const char* const limit = begin + (room < token_string_max ? room : token_string_max);
        const char* c = begin;
        while (c < limit && plain_characters[static_cast<unsigned char>(*c)]) ++c;
        if (c == limit || *c != '"') return nullptr;
        token.text = begin;
        token.length = static_cast<std::size_t>(c - begin);
        const char* behind = c + 1;
        if (behind < end && is_blank(*behind)) behind = skip_blanks(behind, end);
        token.kind = behind < end && *behind == ':' ? RecordToken::key : RecordToken::string;
        return c + 1;
    }
    case 't':
        if (!is_word_at(at, end, "true")) return nullptr;
        token.kind = RecordToken::boolean;
        token.boolean_value = true;
        return at + 4;
    case 'f':
        if (!is_word_at(at, end, "false")) return nullptr;
        token.kind = RecordToken::boolean;
        token.boolean_value = false;
        return at + 5;
    case 'n':
        if (!is_word_at(at, end, "null")) return nullptr;
        token.kind = RecordToken::null;
        return at + 4;
    default: return read_integer(at, end, token);
    }
}

std::ptrdiff_t match_edited(const char* const text, const char* const end, const char* written,
                            std::size_t length, const FieldMarks& marks, const RecordLayout& layout,
                            EditedField* edits, int* edited)
{
    *edited = 0;
    const char* at = text;
    std::size_t w = 0;
    std::size_t followed = 0;  // the writer's characters whose place in or out of strings is known
    bool in_string = false;
    int next = 0;                   // the first mark whose key the comparison has not reached
    const char* mark_at = nullptr;  // where the last mark reached begins in the document
    int stop_mark = -1;             // the mark whose member's end is known
    MarkedField field;              // its field
    std::size_t stop = 0;           // and that end
    std::size_t open_stop = 0;      // where the member of the last edited field ends, if open
    std::size_t token_end = 0;      // behind the last token found to differ
    const auto begin_of = [&](int mark) {
        return static_cast<std::size_t>(marks.begins[mark] - written);
    };
    for (;;) {
        const auto room = static_cast<std::size_t>(end - at);
        const std::size_t left = length - w;
        const std::size_t same = agreeing(at, written + w, room < left ? room : left);
        // The end of an edited field's member, where the run reaches it.
        if (open_stop != 0 && open_stop <= w + same) {
            edits[*edited - 1].end = at + (open_stop - w);
            open_stop = 0;
        }
        at += same;
        w += same;
        if (w == length) return at - 1 - text;
        if (at == end) return text_short;
        // The marks whose keys the run reached, where the document has them: behind the run's
        // first character, a place of the writer's text is as far behind in the document's.
        for (; next < marks.count && begin_of(next) < w; ++next)
            mark_at = at - (w - begin_of(next));
        if (is_blank(*at)) {
            for (; followed < w; ++followed) {
                const char c = written[followed];
                if (!in_string)
                    in_string = c == '"';
                else if (c == '\\')
                    ++followed;
                else if (c == '"')
                    in_string = false;
            }
            if (in_string || followed != w ||
                !(w == 0 || is_punctuation(written[w - 1]) || is_punctuation(written[w])))
                return text_differs;
            at = skip_blanks(at, end);
            continue;
        }
        // Another character: a value of the member of the last field reached, or the record
        // differs. The token that differs begins where both texts still agreed, as a token holds
        // no blank.
        if (next == 0 || edits == nullptr) return text_differs;
        const int mark = next - 1;
        if (mark != stop_mark) {
            field = marked_field(layout, mark);
            const bool text_field = field.field != nullptr && field.field->type == FieldType::text;
            stop = member_end(written, begin_of(mark), length, text_field);
            stop_mark = mark;
        }
        if (w > stop) return text_differs;
        const TokenPlace place = written_token_at(written, begin_of(mark), stop, w);
        if (!place.found || (place.end == token_end && token_end != 0)) return text_differs;
        RecordToken was;
        RecordToken is;
        const char* const written_behind = read_token(written + place.begin, written + stop, was);
        const char* const behind = read_token(at - (w - place.begin), end, is);
        if (written_behind != written + place.end || !is_scalar(was.kind)) return text_differs;
        if (behind == nullptr) return skip_blanks(at, end) == end ? text_short : text_differs;
        if (!is_scalar(is.kind) || (is.kind == was.kind && same_value(is, was)))
            return text_differs;
        if (*edited == 0 || edits[*edited - 1].mark != mark) {
            if (*edited == edited_fields_max) return text_differs;
            edits[(*edited)++] = EditedField{mark, field, mark_at, nullptr};
        }
        open_stop = stop;
        at = behind;
        w = place.end;
        token_end = w;
        followed = w;
        in_string = false;
    }
}

}  // namespace pcgdump
