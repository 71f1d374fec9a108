#include "revert/record_match.h"

#include <array>
#include <cstring>

namespace pcgdump {

namespace {

// The longest string the comparison reads as a token: longer than any key, label, name or
// record's bytes in hexadecimal; a longer one is left to the document's reader.
constexpr std::size_t token_string_max = 4096;

// Whether each character stands for itself in a string: neither its quotation mark (0x22), nor
// an escape's backslash (0x5C), nor a control character.
consteval std::array<bool, 256> make_plain_characters()
{
    std::array<bool, 256> plain{};
    for (std::size_t c = 0x20; c < plain.size(); ++c) plain[c] = c != 0x22 && c != 0x5C;
    return plain;
}
constexpr std::array<bool, 256> plain_characters = make_plain_characters();

// The most digits of an integer the comparison reads: any such number fits 64 bits.
constexpr int token_digits_max = 18;

// Answers how many characters at `a` and at `b`, of at most `count`, agree from the first on.
// A run between two blanks of a text laid out by another tool is short, and is looked at a word
// at a time; a longer one, most of a record that agrees but for a few values, by the library's
// comparison, the fastest there is: the whole first, and then halves, down to a few characters.
std::size_t agreeing(const char* a, const char* b, std::size_t count)
{
    std::size_t at = 0;
    for (; at + 8 <= count && at < 32; at += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        if (x != y) break;
    }
    if (at + 8 <= count && at < 32) {
        while (a[at] == b[at]) ++at;
        return at;
    }
    if (std::memcmp(a + at, b + at, count - at) == 0) return count;
    std::size_t low = at;  // the characters before `low` agree; one before `high` differs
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

// Answers the place behind the value of the writer's text at `at`: a string, a number, a word
// or an object.
std::size_t behind_value(const char* written, std::size_t at, std::size_t length)
{
    if (written[at] == '"') return behind_string(written, at, length);
    if (written[at] != '{') {
        while (at < length && written[at] != ',' && written[at] != '}') ++at;
        return at;
    }
    int depth = 0;
    for (; at < length; ++at) {
        const char c = written[at];
        if (c == '"') at = behind_string(written, at, length) - 1;
        if (c == '{') ++depth;
        if (c == '}' && --depth == 0) return at + 1;
    }
    return length;
}

// Answers the place behind the member of the writer's text whose key begins at `at`: behind its
// value, and for a text field behind its raw bytes' member, which follows it.
std::size_t member_end(const char* written, std::size_t at, std::size_t length, bool text)
{
    for (int member = 0; member < (text ? 2 : 1) && at < length; ++member) {
        if (member == 1) ++at;                        // the comma between a text and its raw bytes
        at = behind_string(written, at, length) + 1;  // the key and its colon
        if (at < length) at = behind_value(written, at, length);
    }
    return at < length ? at : length;
}

// The comparison of one record's text with its written form, as match_edited makes it: the
// places reached in both, and what the fields that differ came to.
class RecordComparison {
public:
    RecordComparison(const char* text, const char* end, const char* written, std::size_t length,
                     const FieldMarks& marks, const RecordLayout& layout, EditedField* edits,
                     int* edited)
        : text_(text),
          end_(end),
          written_(written),
          length_(length),
          marks_(marks),
          layout_(layout),
          edits_(edits),
          edited_(edited),
          at_(text)
    {
        *edited_ = 0;
    }

    std::ptrdiff_t run()
    {
        for (;;) {
            compare_run();
            if (w_ == length_) return at_ - 1 - text_;
            if (at_ == end_) return text_short;
            reach_marks();
            const std::ptrdiff_t step = is_blank(*at_) ? pass_blanks() : take_token();
            if (step != 0) return step;
        }
    }

private:
    [[nodiscard]] std::size_t begin_of(int mark) const
    {
        return static_cast<std::size_t>(marks_.begins[mark] - written_);
    }

    // Goes on while both texts agree, noting where an edited field's member ends in the
    // document once the run reaches its end.
    void compare_run()
    {
        const auto room = static_cast<std::size_t>(end_ - at_);
        const std::size_t left = length_ - w_;
        const std::size_t same = agreeing(at_, written_ + w_, room < left ? room : left);
        if (open_stop_ != 0 && open_stop_ <= w_ + same) {
            edits_[*edited_ - 1].end = at_ + (open_stop_ - w_);
            open_stop_ = 0;
        }
        at_ += same;
        w_ += same;
    }

    // Notes where the marks whose keys the run reached begin in the document: behind the run's
    // first character, a place of the writer's text is as far behind in the document's.
    void reach_marks()
    {
        for (; next_ < marks_.count && begin_of(next_) < w_; ++next_)
            mark_at_ = at_ - (w_ - begin_of(next_));
    }

    // Passes over the document's blanks where JSON allows them: between two tokens, which the
    // writer's text has no blank between. Answers 0, or text_differs.
    std::ptrdiff_t pass_blanks()
    {
        for (; followed_ < w_; ++followed_) {
            const char c = written_[followed_];
            if (!in_string_)
                in_string_ = c == '"';
            else if (c == '\\')
                ++followed_;
            else if (c == '"')
                in_string_ = false;
        }
        if (in_string_ || followed_ != w_ ||
            !(w_ == 0 || is_punctuation(written_[w_ - 1]) || is_punctuation(written_[w_])))
            return text_differs;
        at_ = skip_blanks(at_, end_);
        return 0;
    }

    // Knows the end of the member of the field of a mark.
    void find_stop(int mark)
    {
        if (mark == stop_mark_) return;
        field_ = marked_field(layout_, mark);
        const bool text = field_.field != nullptr && field_.field->type == FieldType::text;
        stop_ = member_end(written_, begin_of(mark), length_, text);
        stop_mark_ = mark;
    }

    // Another character than the writer's: a value of the member of the last field reached, or
    // the record differs. The token that differs begins where both texts still agreed, as a
    // token holds no blank. Answers 0 behind that token in both texts, or why not.
    std::ptrdiff_t take_token()
    {
        if (next_ == 0 || edits_ == nullptr) return text_differs;
        const int mark = next_ - 1;
        find_stop(mark);
        if (w_ > stop_) return text_differs;
        const TokenPlace place = written_token_at(written_, begin_of(mark), stop_, w_);
        if (!place.found || (place.end == token_end_ && token_end_ != 0)) return text_differs;
        RecordToken was;
        RecordToken is;
        const char* const written_behind =
            read_token(written_ + place.begin, written_ + stop_, was);
        const char* const behind = read_token(at_ - (w_ - place.begin), end_, is);
        if (written_behind != written_ + place.end || !is_scalar(was.kind)) return text_differs;
        if (behind == nullptr) return skip_blanks(at_, end_) == end_ ? text_short : text_differs;
        if (!is_scalar(is.kind) || (is.kind == was.kind && same_value(is, was)))
            return text_differs;
        if (*edited_ == 0 || edits_[*edited_ - 1].mark != mark) {
            if (*edited_ == edited_fields_max) return text_differs;
            edits_[(*edited_)++] = EditedField{mark, field_, mark_at_, nullptr};
        }
        open_stop_ = stop_;
        at_ = behind;
        w_ = place.end;
        token_end_ = w_;
        followed_ = w_;
        in_string_ = false;
        return 0;
    }

    const char* const text_;
    const char* const end_;
    const char* const written_;
    const std::size_t length_;
    const FieldMarks& marks_;
    const RecordLayout& layout_;
    EditedField* const edits_;
    int* const edited_;
    const char* at_;            // the place reached in the document's text
    std::size_t w_ = 0;         // and in the writer's
    std::size_t followed_ = 0;  // the writer's characters whose place in or out of strings is known
    bool in_string_ = false;
    int next_ = 0;                   // the first mark whose key the comparison has not reached
    const char* mark_at_ = nullptr;  // where the last mark reached begins in the document
    int stop_mark_ = -1;             // the mark whose member's end is known
    MarkedField field_;              // its field
    std::size_t stop_ = 0;           // and that end
    std::size_t open_stop_ = 0;      // where the member of the last edited field ends, if open
    std::size_t token_end_ = 0;      // behind the last token found to differ
};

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
    RecordComparison comparison(text, end, written, length, marks, layout, edits, edited);
    return comparison.run();
}

}  // namespace pcgdump
