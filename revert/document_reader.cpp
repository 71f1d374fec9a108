#include "revert/document_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <string_view>

#include "format/document_shape.h"
#include "format/field_model.h"
#include "format/kit_grouping.h"
#include "format/program_label.h"
#include "output/out_format.h"
#include "output/terminal.h"
#include "output/utf8.h"
#include "revert/field_input.h"
#include "revert/json_input.h"
#include "revert/json_parse.h"
#include "revert/record_match.h"

namespace pcgdump {

namespace {

// The deepest the document's shape goes: the document, its object, a section, its array, a
// kit and its entries, a record, an oscillator block, a field and a part.
constexpr int max_depth = 12;

// The longest key kept for a message; longer ones are cut.
constexpr std::size_t key_max = 40;

// The most bytes one entry of "outside" may hold.
constexpr std::size_t outside_max = 4096;

// The largest size a document may give the file, and the largest offset of a run outside the
// records.
constexpr std::int64_t size_max = document_size_max;

// What a frame of the document is.
enum class Ctx : std::uint8_t {
    root,          // before and around the document's one value
    top,           // the document's object
    section,       // "names", "drums" or "programs"
    records,       // a section's array of records
    kits,          // the drum section's array of kits
    kit,           // one kit
    entries,       // a kit's array of entries
    record,        // the header, a record or an oscillator block
    field,         // a field given as an object: its value, its label, its parts
    part,          // a part of a bit field given as an object
    outside,       // the array of bytes outside the records
    outside_item,  // one run of those bytes
};

// The members of a record beside its fields (format/document_shape.h), numbered from
// extra_base.
constexpr int extra_base = input_fields_max;
static_assert(extra_base + extra_count <= 64);

// Answers the bit of a member.
constexpr std::uint64_t bit(int member) { return std::uint64_t{1} << member; }

// Answers the layout of a kind of record; a block's is its field's.
constexpr const RecordLayout* layout_of(RecordKind kind)
{
    switch (kind) {
    case RecordKind::header: return &header_layout;
    case RecordKind::name: return &name_record_layout;
    case RecordKind::drum: return &drum_entry_layout;
    case RecordKind::program: return &program_record_layout;
    default: return nullptr;
    }
}

// Answers the bits of the extras a record of this kind has, as the document's shape gives
// them, the raw bytes of its text field among them; all of them are required.
constexpr std::uint64_t make_extras(RecordKind kind)
{
    const RecordExtras extras = record_extras_of(kind);
    std::uint64_t bits = 0;
    for (int i = 0; i < extras.before_count; ++i) bits |= bit(extra_base + extras.before[i]);
    for (int i = 0; i < extras.after_count; ++i) bits |= bit(extra_base + extras.after[i]);
    // A block has no layout of its own here. The kind is asked, not the pointer: GCC's
    // undefined-behaviour checks make a comparison of a constant's address with null no
    // constant expression.
    if (kind == RecordKind::block) return bits;
    if (raw_companion_of(*layout_of(kind)) >= 0) bits |= bit(extra_base + extra_text_raw);
    return bits;
}

// The extras of each kind of record, in the order of RecordKind, made while compiling: a record
// asks for them at every member that is not a field, and at its end.
constexpr std::uint64_t record_extras[] = {
    make_extras(RecordKind::header), make_extras(RecordKind::name), make_extras(RecordKind::drum),
    make_extras(RecordKind::program), make_extras(RecordKind::block)};

constexpr std::uint64_t extras_of(RecordKind kind) { return record_extras[static_cast<int>(kind)]; }

// Answers the text field of a layout whose records have one (extras_of holds extra_text_raw).
const Field& text_field(const RecordLayout& layout)
{
    return layout.fields[static_cast<std::size_t>(raw_companion_of(layout))];
}

// The keys of the members of the objects that are not records, in the order of their numbers.
template <std::size_t count>
constexpr std::array<const char*, count> keys_of(const DocumentMember (&members)[count])
{
    std::array<const char*, count> keys{};
    for (std::size_t i = 0; i < count; ++i) keys[i] = members[i].key;
    return keys;
}

// Answers the keys of a section's members: its records' (or kits') and what reading it came to.
constexpr std::array<const char*, section_member_count> section_keys(int section)
{
    std::array<const char*, section_member_count> keys = keys_of(section_result_members);
    keys[section_items] = section_item_members[section].key;
    return keys;
}

constexpr auto top_keys = keys_of(top_members);
constexpr std::array<std::array<const char*, section_member_count>, document_sections>
    section_member_keys = {section_keys(0), section_keys(1), section_keys(2)};
constexpr auto kit_keys = keys_of(kit_members);
constexpr auto outside_keys = keys_of(outside_members);

// How the messages name each kind of record, in the order of RecordKind.
constexpr const char* record_titles[] = {"the header", "a name record", "a drum entry",
                                         "a program record", "an oscillator block"};

// The sections' layouts, in their order.
constexpr const RecordLayout* section_layouts[3] = {&name_record_layout, &drum_entry_layout,
                                                    &program_record_layout};

// One open object or array of the document.
struct Frame {
    Ctx ctx = Ctx::root;
    RecordKind kind = RecordKind::header;
    int section = -1;
    const RecordLayout* layout = nullptr;
    const std::uint8_t* lengths = nullptr;  // a record frame's field names' lengths
    int place = 0;  // where the fields go: 0 the record's own, 1 osc1, 2 osc2
    FieldPlace field_place = FieldPlace::record;
    const Field* field = nullptr;  // a field or part frame's field
    int field_index = 0;
    int part_index = -1;     // a part frame's part
    std::uint64_t seen = 0;  // the members met so far, by number
    std::int64_t items = 0;  // an array's elements so far
    int member = -1;         // the number of the member whose value comes next
    int hint = 0;            // the field expected next, in the layout's order
    char key[key_max + 4] = {};
    bool has_label = false;  // a field or part frame's label, until the frame ends
    char label[input_label_max + 4] = {};
};

// What a value is expected to be.
struct Expect {
    enum Kind : std::uint8_t { object, array, integer, boolean, hex, hex_max, text, string, sign };
    Kind kind = object;
    std::int64_t low = 0;  // an integer's range
    std::int64_t high = 0;
    int bytes = 0;  // a hex string's bytes, a text's characters
};

// Answers the expectation of an integer in a range.
Expect expect_integer(std::int64_t low, std::int64_t high)
{
    return Expect{Expect::integer, low, high, 0};
}

// Keeps a key or a label for the messages, cut with "..." when longer than `max`.
void keep_text(char* to, std::size_t max, const char* text, std::size_t length)
{
    const std::size_t kept = length > max ? max : length;
    std::memcpy(to, text, kept);
    std::memcpy(to + kept, length > max ? "..." : "", length > max ? 4 : 1);
}

// The value of each character as a hexadecimal digit, upper case only, or 0xFF: most of a
// document's bytes are such digits, and a table reads each at the cost of one load.
constexpr std::array<std::uint8_t, 256> make_hex_digits()
{
    std::array<std::uint8_t, 256> values{};
    for (std::uint8_t& v : values) v = 0xFF;
    for (int c = '0'; c <= '9'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c)
        values[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(c - 'A' + 10);
    return values;
}
constexpr std::array<std::uint8_t, 256> hex_digits = make_hex_digits();

// Decodes upper-case hexadecimal into bytes; answers false for a digit that is not one.
bool decode_hex(const char* text, std::size_t length, std::uint8_t* to)
{
    unsigned bad = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        const unsigned high = hex_digits[static_cast<unsigned char>(text[i])];
        const unsigned low = hex_digits[static_cast<unsigned char>(text[i + 1])];
        bad |= high | low;
        to[i / 2] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return (bad & 0xF0) == 0 && length % 2 == 0;
}

// Answers a member's number among names, or -1.
int find_member(const char* const* names, int count, const char* key, std::size_t length)
{
    for (int i = 0; i < count; ++i)
        if (std::strlen(names[i]) == length && std::memcmp(names[i], key, length) == 0) return i;
    return -1;
}

// Answers whether a name is the key. Keys are short and most differ from a name in their first
// character, so a plain loop beats a call to the library's compare.
bool is_key(const char* name, const char* key, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (name[i] != key[i] || name[i] == '\0') return false;
    return name[length] == '\0';
}

// Answers whether two texts of this length are the same. Most names are 4 to 16 characters
// long: such texts are compared as two words that overlap, with no call and no loop.
bool same_text(const char* a, const char* b, std::size_t length)
{
    const auto same_words = [a, b](std::size_t at, std::size_t back, auto word) {
        decltype(word) words[4] = {};
        std::memcpy(&words[0], a + at, sizeof word);
        std::memcpy(&words[1], b + at, sizeof word);
        std::memcpy(&words[2], a + back, sizeof word);
        std::memcpy(&words[3], b + back, sizeof word);
        return ((words[0] ^ words[1]) | (words[2] ^ words[3])) == 0;
    };
    if (length >= 8 && length <= 16) return same_words(0, length - 8, std::uint64_t{0});
    if (length >= 4 && length < 8) return same_words(0, length - 4, std::uint32_t{0});
    return std::memcmp(a, b, length) == 0;
}

// Answers whether the key is a word the schema fixes, such as "value".
template <std::size_t size>
bool is_word(const char* key, std::size_t length, const char (&word)[size])
{
    return length == size - 1 && std::memcmp(key, word, size - 1) == 0;
}

// The handler that the reader calls for each token of the document.
class DocumentHandler final : public JsonEvents {
public:
    void reset(JsonInput* input, FilePlan* plan, const char* name, RecordText record_text)
    {
        json_ = input;
        record_text_ = record_text;
        plan_ = plan;
        name_ = name;
        frames_[0] = Frame{};
        depth_ = 1;
        stopped_ = false;
        failed_ = false;
        unedited_ = false;
        kind_given_ = false;
        short_kit_ = -1;
    }

    bool on_null() override { return wrong_type(begin_value(), "null"); }
    bool on_bool(bool b) override;
    bool on_integer(std::int64_t i) override { return integer(i); }
    bool on_large_integer(std::uint64_t u) override;
    bool on_double(double d) override;
    bool on_string(const char* text, std::size_t length) override;
    bool on_start_object() override;
    bool on_key(const char* text, std::size_t length) override;
    bool on_end_object() override;
    bool on_start_array() override;
    bool on_end_array() override;

    // Whether the handler stopped the reading, and whether for a failed write.
    [[nodiscard]] bool stopped() const { return stopped_; }
    [[nodiscard]] bool failed() const { return failed_; }

    // Writes the JSON Pointer of the place being read into `to`; with `member`, the member or
    // element whose value is being read is part of it.
    void pointer(char* to, std::size_t size, bool member) const;

    // Refuses the document with a message about the value being read (or, without `member`,
    // about the object being closed), at an offset of the document.
    bool refuse_at(std::size_t offset, bool member, const char* why);

private:
    Frame& top() { return frames_[depth_ - 1]; }

    bool refuse(bool member, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool refuse_unnamed(std::int64_t value, const char* label);
    bool check_place(const Frame& f, std::int64_t value);
    bool check_label(const Frame& f, const char* text, std::size_t length);
    bool check_kind(const Frame& f);
    [[nodiscard]] std::int64_t record_place(const Frame& f) const;
    [[nodiscard]] std::int64_t parent_items() const { return frames_[depth_ - 2].items; }
    bool refuse_no_value(bool labelled);
    bool refuse_with(bool member, const char* format, va_list args);
    bool fail_write();
    Frame& begin_value();
    bool push(const Frame& frame);
    bool integer(std::int64_t value);
    bool wrong_type(const Frame& f, const char* found);
    bool store_integer(Frame& f, std::int64_t value);
    bool store_string(Frame& f, const char* text, std::size_t length);
    bool store_text(Frame& f, const Field& field, const char* text, std::size_t length);
    bool store_hex(Frame& f, const Expect& e, const char* text, std::size_t size);
    bool open_object(Frame& f);
    bool open_value_object(Frame& f);
    bool take_unedited(Frame& f);
    bool take_edited(Frame& f, int section, std::int32_t index, int edited);
    bool open_edited(Frame& f, int section, std::int32_t index, int edited);
    bool hand_on_edits(int section, int edited);
    bool hand_on(const char* at, const char* end);
    bool end_record(Frame& f);
    bool end_field(Frame& f);
    bool end_part(Frame& f);
    bool end_top(const Frame& f);
    bool require(const Frame& f, std::uint64_t required, const char* const* names);
    FieldInput& field_input(const Frame& f) { return field_of(record_, f.place, f.field_index); }

    JsonInput* json_ = nullptr;
    RecordText record_text_ = nullptr;  // the writer of records' text, or none
    FilePlan* plan_ = nullptr;
    const char* name_ = "";
    Frame frames_[max_depth];
    int depth_ = 0;
    bool stopped_ = false;
    bool failed_ = false;
    bool unedited_ = false;  // a record was taken whole at its opening brace; its brace closes next
    bool trial_ = false;     // an edited record is being handed on: a refusal says nothing
    bool kind_given_ = false;      // a program record's "kind", checked at its end
    char kind_[16] = {};           // that kind, cut to fit
    std::int64_t short_kit_ = -1;  // the entries of the kit before, when it held fewer than 60
    std::int64_t counts_[3] = {};  // the header's counts, checked against its sizes at its end
    RecordInput record_;
    std::uint8_t bytes_[program_record_size] = {};
    FieldMarks marks_;                      // where the written record's fields stand
    EditedField edits_[edited_fields_max];  // the fields the document gives otherwise
    std::int64_t outside_offset_ = 0;
    std::size_t outside_size_ = 0;
    std::uint8_t outside_bytes_[outside_max] = {};
};

// Answers the key of the member whose value a frame reads: its name, known from its number, or
// for a member that has none, the key as the document gave it, kept when it was refused.
const char* member_key(const Frame& f, char* buffer, std::size_t size)
{
    const int m = f.member;
    if (m < 0) return f.key;
    switch (f.ctx) {
    case Ctx::top: return top_keys[static_cast<std::size_t>(m)];
    case Ctx::section:
        // cppcheck-suppress CastIntegerToAddressAtReturn ; the table holds texts, not integers
        return section_member_keys[static_cast<std::size_t>(f.section)]
                                  [static_cast<std::size_t>(m)];
    case Ctx::kit: return kit_keys[static_cast<std::size_t>(m)];
    case Ctx::outside_item: return outside_keys[static_cast<std::size_t>(m)];
    case Ctx::record:
        if (m < extra_base) return f.layout->fields[static_cast<std::size_t>(m)].name;
        if (m != extra_base + extra_text_raw) return record_extra_keys[m - extra_base];
        (void)format_into(buffer, size, "%s%s", text_field(*f.layout).name, raw_suffix);
        return buffer;
    case Ctx::field:
    case Ctx::part:
        if (m < member_first_part) return m == member_value ? value_key : label_key;
        return f.field->parts[static_cast<std::size_t>(m - member_first_part)].name;
    default: return f.key;
    }
}

// Appends a key to a pointer, escaped as JSON Pointer escapes '~' and '/'; the message that
// holds it shows its control bytes as '?'.
std::size_t append_key(char* to, std::size_t at, std::size_t size, const char* key)
{
    for (const char* k = key; *k != '\0' && at + 6 < size; ++k) {
        const auto c = static_cast<unsigned char>(*k);
        if (c == '~' || c == '/') {
            to[at++] = '~';
            to[at++] = c == '~' ? '0' : '1';
        } else {
            to[at++] = static_cast<char>(c);
        }
    }
    to[at] = '\0';
    return at;
}

void DocumentHandler::pointer(char* to, std::size_t size, bool member) const
{
    std::size_t at = 0;
    to[0] = '\0';
    for (int i = 1; i < depth_; ++i) {
        const Frame& f = frames_[i];
        if (i == depth_ - 1 && !member) break;
        if (at + 24 >= size) break;
        const bool is_array = f.ctx == Ctx::records || f.ctx == Ctx::kits ||
                              f.ctx == Ctx::entries || f.ctx == Ctx::outside;
        if (is_array) {
            if (f.items == 0) break;
            at += format_into(to + at, size - at, "/%ld", static_cast<long>(f.items - 1));
        } else {
            if (f.member < 0 && f.key[0] == '\0') break;
            char name[key_max + 8];
            to[at++] = '/';
            at = append_key(to, at, size, member_key(f, name, sizeof name));
        }
    }
}

bool DocumentHandler::refuse_at(std::size_t offset, bool member, const char* why)
{
    if (trial_) return false;
    // The keys, labels and texts the message quotes come from the document: their control
    // bytes show as '?', as in every message.
    char where[512];
    pointer(where, sizeof where, member);
    mask_control_bytes(where, sizeof where);
    const ShownText reason = shown_text(why);
    (void)std::fprintf(stderr, "pcgdump: %s:%ld:%ld: %s%s%s\n", shown_text(name_).text,
                       json_->line(), json_->column(offset), where, where[0] != '\0' ? ": " : "",
                       reason.text);
    stopped_ = true;
    return false;
}

// The reader hands on a value, a bracket or a brace once it has taken its last character: the
// place is that character.
bool DocumentHandler::refuse_with(bool member, const char* format, va_list args)
{
    char why[512];
    (void)std::vsnprintf(why, sizeof why, format, args);
    const std::size_t told = json_->Tell();
    return refuse_at(told > 0 ? told - 1 : told, member, why);
}

bool DocumentHandler::refuse(bool member, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const bool result = refuse_with(member, format, args);
    va_end(args);
    return result;
}

// Stops the reading for a scratch file that could not be written, which the spool told.
bool DocumentHandler::fail_write()
{
    stopped_ = true;
    failed_ = true;
    return false;
}

Frame& DocumentHandler::begin_value()
{
    Frame& f = top();
    if (f.ctx == Ctx::records || f.ctx == Ctx::kits || f.ctx == Ctx::entries ||
        f.ctx == Ctx::outside)
        ++f.items;
    return f;
}

bool DocumentHandler::push(const Frame& frame)
{
    if (depth_ == max_depth) return refuse(true, "nested too deep");
    frames_[depth_++] = frame;
    return true;
}

// Answers what a record's member beside its fields is expected to be.
Expect expect_extra(const Frame& f)
{
    switch (f.member - extra_base) {
    case extra_index: return expect_integer(0, INT32_MAX);
    case extra_slot: return expect_integer(0, drums_per_kit - 1);
    case extra_raw: return Expect{Expect::hex, 0, 0, f.layout->size};
    case extra_text_raw: return Expect{Expect::hex, 0, 0, text_field(*f.layout).width};
    case extra_size: return expect_integer(pcg_header_size, size_max);
    case extra_program:
    case extra_kind: return Expect{Expect::string};
    default: return expect_integer(INT32_MIN, INT32_MAX);
    }
}

// Answers what a record's member is expected to be: a field's value, or one of its extras.
Expect expect_record_member(const Frame& f)
{
    if (f.member >= extra_base) return expect_extra(f);
    const Field& field = f.layout->fields[static_cast<std::size_t>(f.member)];
    switch (field.type) {
    case FieldType::text: return Expect{Expect::text, 0, 0, field.width};
    case FieldType::raw: return Expect{Expect::hex, 0, 0, field.width};
    case FieldType::block:
    case FieldType::bits: return Expect{Expect::object};
    default:
        if (field.label != LabelKind::none) return Expect{Expect::object};
        return expect_integer(field_min(field), field_max(field));
    }
}

// Answers what a member of a field's or a part's object is expected to be.
Expect expect_value_member(const Frame& f)
{
    if (f.member == member_label) return Expect{Expect::string};
    if (f.ctx == Ctx::field && f.member == member_value)
        return expect_integer(field_min(*f.field), field_max(*f.field));
    const int index = f.ctx == Ctx::part ? f.part_index : f.member - member_first_part;
    const FieldPart& part = f.field->parts[static_cast<std::size_t>(index)];
    if (f.ctx == Ctx::part) {
        if (part.kind == PartKind::flag) return Expect{Expect::boolean};
        return expect_integer(0, part.mask);
    }
    if (part.kind == PartKind::sign) return Expect{Expect::sign};
    if (part.kind == PartKind::flag || part.label != LabelKind::none) return Expect{Expect::object};
    return expect_integer(0, part.mask);
}

// Answers what the value about to be read in a frame is expected to be.
Expect expect(const Frame& f)
{
    switch (f.ctx) {
    case Ctx::root: return Expect{Expect::object};
    case Ctx::top:
        if (f.member == top_path) return Expect{Expect::string};
        // Every version so far is read: the labels' padding is no matter to the reader.
        if (f.member == top_version) return expect_integer(1, json_document_version);
        return Expect{f.member == top_outside ? Expect::array : Expect::object};
    case Ctx::section:
        switch (f.member) {
        case section_items: return Expect{Expect::array};
        case section_read: return expect_integer(0, INT32_MAX);
        case section_complete: return Expect{Expect::boolean};
        default: return Expect{Expect::hex_max, 0, 0, section_layouts[f.section]->size - 1};
        }
    case Ctx::kit: return Expect{f.member == kit_label ? Expect::string : Expect::array};
    case Ctx::record: return expect_record_member(f);
    case Ctx::field:
    case Ctx::part: return expect_value_member(f);
    case Ctx::outside_item:
        if (f.member == outside_offset) return expect_integer(0, size_max);
        return Expect{Expect::hex_max, 0, 0, static_cast<int>(outside_max)};
    default: return Expect{Expect::object};  // the elements of every array are objects
    }
}

// Writes what an expectation asks for, for the messages.
void describe(const Expect& e, char* to, std::size_t size)
{
    switch (e.kind) {
    case Expect::object: (void)format_into(to, size, "an object"); return;
    case Expect::array: (void)format_into(to, size, "an array"); return;
    case Expect::integer:
        (void)format_into(to, size, "an integer from %lld to %lld", static_cast<long long>(e.low),
                          static_cast<long long>(e.high));
        return;
    case Expect::boolean: (void)format_into(to, size, "true or false"); return;
    case Expect::hex:
        (void)format_into(to, size, "%d bytes in upper-case hexadecimal, two digits a byte",
                          e.bytes);
        return;
    case Expect::hex_max:
        (void)format_into(to, size, "at most %d bytes in upper-case hexadecimal, two digits a byte",
                          e.bytes);
        return;
    case Expect::text:
        (void)format_into(to, size, "a text of at most %d characters, each U+0000 to U+00FF",
                          e.bytes);
        return;
    case Expect::string: (void)format_into(to, size, "a string"); return;
    default: (void)format_into(to, size, "a sign: \"0\", \"+\", \"-\" or \"?\""); return;
    }
}

bool DocumentHandler::wrong_type(const Frame& f, const char* found)
{
    char wanted[96];
    describe(expect(f), wanted, sizeof wanted);
    return refuse(true, "expected %s, found %s", wanted, found);
}

bool DocumentHandler::on_bool(bool b)
{
    const Frame& f = begin_value();
    if (expect(f).kind != Expect::boolean) return wrong_type(f, b ? "true" : "false");
    if (f.ctx == Ctx::part) {
        PartInput& part = field_input(f).parts[f.part_index];
        part.has_value = true;
        part.value = b ? 1 : 0;
    } else if (f.ctx == Ctx::section) {
        plan_->sections[f.section].complete = b;  // checked against the file once it is laid out
    }
    return true;
}

bool DocumentHandler::on_large_integer(std::uint64_t u)
{
    char found[48];
    (void)format_into(found, sizeof found, "the number %lu", static_cast<unsigned long>(u));
    return wrong_type(begin_value(), found);
}

bool DocumentHandler::on_double(double d)
{
    char found[48];
    (void)std::snprintf(found, sizeof found, "the number %g", d);
    return wrong_type(begin_value(), found);
}

// Answers whether a field is a number given as a bare integer: one with no label, and not text,
// bytes, a bit field or a block.
bool is_bare_number(const Field& field)
{
    switch (field.type) {
    case FieldType::text:
    case FieldType::raw:
    case FieldType::bits:
    case FieldType::block: return false;
    default: return field.label == LabelKind::none;
    }
}

bool DocumentHandler::integer(std::int64_t value)
{
    Frame& f = begin_value();
    // Most integers are a record's numbers and fields' values, stored here at once when in range.
    const Field* number = nullptr;
    if (f.ctx == Ctx::record && f.member >= 0 && f.member < extra_base) {
        number = &f.layout->fields[static_cast<std::size_t>(f.member)];
        if (!is_bare_number(*number)) number = nullptr;
    } else if (f.ctx == Ctx::field && f.member == member_value) {
        number = f.field;
    }
    if (number != nullptr && value >= field_min(*number) && value <= field_max(*number)) {
        FieldInput& in = field_of(record_, f.place, f.ctx == Ctx::field ? f.field_index : f.member);
        in.has_value = true;
        in.value = value;
        return true;
    }
    const Expect e = expect(f);
    char found[48];
    (void)format_into(found, sizeof found, "%lld", static_cast<long long>(value));
    if (e.kind != Expect::integer) {
        char with[64];
        (void)format_into(with, sizeof with, "the number %s", found);
        return wrong_type(f, with);
    }
    if (value < e.low || value > e.high) {
        char wanted[96];
        describe(e, wanted, sizeof wanted);
        return refuse(true, "expected %s, found %s", wanted, found);
    }
    return store_integer(f, value);
}

bool DocumentHandler::store_integer(Frame& f, std::int64_t value)
{
    switch (f.ctx) {
    case Ctx::section:
        if (f.member == section_read) plan_->sections[f.section].read = value;
        return true;
    case Ctx::record: {
        if (f.member == extra_base + extra_size) plan_->size = value;
        if (f.member == extra_base + extra_index || f.member == extra_base + extra_slot)
            return check_place(f, value);
        if (f.member >= extra_base + extra_names_count &&
            f.member <= extra_base + extra_programs_count)
            counts_[f.member - extra_base - extra_names_count] = value;
        if (f.member >= extra_base) return true;  // the header's counts follow from the sizes
        FieldInput& in = field_of(record_, f.place, f.member);
        in.has_value = true;
        in.value = value;
        return true;
    }
    case Ctx::field: {
        FieldInput& in = field_input(f);
        if (f.member == member_value) {
            in.has_value = true;
            in.value = value;
        } else {
            PartInput& part = in.parts[f.member - member_first_part];
            part.has_value = true;
            part.value = static_cast<int>(value);
        }
        return true;
    }
    case Ctx::part: {
        PartInput& part = field_input(f).parts[f.part_index];
        part.has_value = true;
        part.value = static_cast<int>(value);
        return true;
    }
    case Ctx::outside_item: outside_offset_ = value; return true;
    default: return true;
    }
}

bool DocumentHandler::store_text(Frame& f, const Field& field, const char* text, std::size_t length)
{
    FieldInput& in = field_of(record_, f.place, f.member);
    int count = 0;
    for (std::size_t i = 0; i < length;) {
        // A code point above U+00FF maps to no byte; the reader leaves UTF-8 to be checked here,
        // where it matters, instead of in every string.
        unsigned code = 0;
        // NOLINTNEXTLINE(*-reinterpret-cast): the text's characters are read as the bytes they are
        const auto* const bytes = reinterpret_cast<const unsigned char*>(text);
        const std::size_t width = utf8_decode(bytes + i, bytes + length, code);
        if (width == 0) return refuse(true, "not UTF-8: a byte that begins no character");
        if (code > 0xFF || count == field.width) {
            char wanted[96];
            describe(Expect{Expect::text, 0, 0, field.width}, wanted, sizeof wanted);
            if (code > 0xFF) return refuse(true, "expected %s, found U+%04X", wanted, code);
            return refuse(true, "expected %s, found more", wanted);
        }
        in.bytes[count++] = static_cast<std::uint8_t>(code);
        i += width;
    }
    in.has_bytes = true;
    in.byte_count = count;
    return true;
}

bool DocumentHandler::store_hex(Frame& f, const Expect& e, const char* text, std::size_t size)
{
    const auto most = static_cast<std::size_t>(e.bytes);
    const bool fits = e.kind == Expect::hex ? size == 2 * most : size <= 2 * most;
    std::uint8_t* into = f.ctx == Ctx::outside_item ? outside_bytes_ : bytes_;
    if (!fits || !decode_hex(text, size, into)) {
        char wanted[96];
        describe(e, wanted, sizeof wanted);
        if (!fits)
            return refuse(true, "expected %s, found %llu digits", wanted,
                          static_cast<unsigned long long>(size));
        return refuse(true, "expected %s, found a character that is no such digit", wanted);
    }
    const std::size_t count = size / 2;
    if (f.ctx == Ctx::outside_item) {
        outside_size_ = count;
    } else if (f.ctx == Ctx::section) {
        plan_->sections[f.section].remainder_size = count;
        std::memcpy(plan_->sections[f.section].remainder, bytes_, count);
    } else if (f.member == extra_base + extra_raw) {
        record_.has_raw = true;
        std::memcpy(record_.raw, bytes_, count);
    } else if (f.member == extra_base + extra_text_raw) {
        FieldInput& in = field_of(record_, f.place, raw_companion_of(*f.layout));
        in.has_raw = true;
        std::memcpy(in.raw, bytes_, count);
    } else {
        FieldInput& in = field_of(record_, f.place, f.member);
        in.has_bytes = true;
        in.byte_count = static_cast<int>(count);
        std::memcpy(in.bytes, bytes_, count);
    }
    return true;
}

bool DocumentHandler::on_string(const char* text, std::size_t length)
{
    Frame& f = begin_value();
    // A field's label, the most frequent string but for bytes, kept at once.
    if ((f.ctx == Ctx::field || f.ctx == Ctx::part) && f.member == member_label) {
        // A label is a word of the tool's own: what a NUL would end early is no part of it.
        if (std::memchr(text, '\0', length) != nullptr)
            return refuse(true, "expected a label, found a text with U+0000 in it");
        f.has_label = true;
        keep_text(f.label, input_label_max, text, length);
        return true;
    }
    const Expect e = expect(f);
    const std::size_t size = length;
    switch (e.kind) {
    case Expect::string: return check_label(f, text, size);
    case Expect::sign: {
        if (size != 1 || std::strchr("0+-?", text[0]) == nullptr) {
            char wanted[96];
            describe(e, wanted, sizeof wanted);
            char found[key_max + 8];
            keep_text(found, key_max, text, size);
            return refuse(true, "expected %s, found \"%s\"", wanted, found);
        }
        PartInput& part = field_input(f).parts[f.member - member_first_part];
        part.has_value = true;
        part.value = static_cast<unsigned char>(text[0]);
        return true;
    }
    case Expect::text:
        return store_text(f, f.layout->fields[static_cast<std::size_t>(f.member)], text, size);
    case Expect::hex:
    case Expect::hex_max: return store_hex(f, e, text, size);
    default: return wrong_type(f, "a string");
    }
}

// Answers whether a record's field is given as an object: a block, a bit field, or a number
// with a label.
bool is_object_field(const Field& field)
{
    switch (field.type) {
    case FieldType::text:
    case FieldType::raw: return false;
    case FieldType::bits:
    case FieldType::block: return true;
    default: return field.label != LabelKind::none;
    }
}

// The written form of the record being compared with the document's text.
char written_form[record_text_room];

// The characters looked at ahead of a record: more than the longest record's text, so that
// one look finds the whole of it.
constexpr std::size_t record_look = std::size_t{16} * 1024;

// The characters looked at ahead of a record whose text is spread out by blanks, where the first
// look did not reach its end; fewer than the input's block holds.
constexpr std::size_t record_look_spread = std::size_t{128} * 1024;

// How far into a record its bytes' member may begin: behind its index, program, kind, name,
// with the blanks a document laid out by another tool puts between them.
constexpr std::size_t record_head = 4096;

// Reads the decimal number at `at`, as the writer writes one (no sign, no leading zero), of at
// most nine digits, into `value`; answers the character behind it, or null.
const char* read_count(const char* at, const char* end, std::int32_t* value)
{
    std::int32_t v = 0;
    const char* const start = at;
    while (at < end && at - start < 9 && *at >= '0' && *at <= '9') v = v * 10 + (*at++ - '0');
    if (at == start || at == end) return nullptr;
    *value = v;
    return at;
}

// Turns `count` pairs of upper-case hexadecimal digits into bytes, eight digits at a time, with
// no check of the digits: a digit that is none gives some byte, whose written form then differs
// from the document's text, so that the comparison that follows refuses the record all the same.
// The words are read as a little-endian machine reads them, as every target does; elsewhere the
// bytes would come out in another order, and the comparison would refuse every record, which
// costs only speed.
void unchecked_hex(const char* text, std::size_t count, std::uint8_t* to)
{
    constexpr std::uint64_t low_nibbles = 0x0F0F0F0F0F0F0F0FULL;
    constexpr std::uint64_t letter_bits = 0x0101010101010101ULL;
    constexpr std::uint64_t even_lanes = 0x00FF00FF00FF00FFULL;
    std::size_t at = 0;
    for (; at + 4 <= count; at += 4) {
        std::uint64_t digits = 0;
        std::memcpy(&digits, text + 2 * at, sizeof digits);
        // '0' to '9' hold their value in their low four bits; 'A' to 'F', with bit 6 set, nine
        // less.
        const std::uint64_t values = (digits & low_nibbles) + 9 * ((digits >> 6) & letter_bits);
        // Each pair of digits, first the high one, into the low byte of a 16-bit lane.
        const std::uint64_t pairs = ((values & even_lanes) << 4) | ((values >> 8) & even_lanes);
        const std::uint64_t packed = (pairs | (pairs >> 8)) & 0x0000FFFF0000FFFFULL;
        const auto word = static_cast<std::uint32_t>(packed | (packed >> 16));
        std::memcpy(to + at, &word, sizeof word);
    }
    for (; at < count; ++at) {
        const auto high = static_cast<unsigned char>(text[2 * at]);
        const auto low = static_cast<unsigned char>(text[2 * at + 1]);
        to[at] = static_cast<std::uint8_t>(((high & 0x0FU) + 9 * (high >> 6 & 1U)) << 4 |
                                           ((low & 0x0FU) + 9 * (low >> 6 & 1U)));
    }
}

// A member's key in its quotation marks, as the writer lays it down, made while compiling from
// the document's shape.
struct QuotedKey {
    char text[key_max] = {};
    std::size_t length = 0;
};

consteval QuotedKey quoted_key(const char* key, const char* suffix)
{
    QuotedKey quoted;
    const auto put = [&](char c) { quoted.text[quoted.length++] = c; };
    put('"');
    for (const char* c = key; *c != '\0'; ++c) put(*c);
    for (const char* c = suffix; *c != '\0'; ++c) put(*c);
    put('"');
    return quoted;
}

constexpr std::string_view key_view(const QuotedKey& key) { return {key.text, key.length}; }

// Answers where the value of the member whose quoted key stands at `at` begins, behind the key,
// the colon and the blanks around it; or null where `at` holds another key.
const char* behind_key(const char* at, const char* end, std::string_view key)
{
    if (static_cast<std::size_t>(end - at) < key.size() ||
        std::memcmp(at, key.data(), key.size()) != 0)
        return nullptr;
    at = skip_blanks(at + key.size(), end);
    if (at == end || *at != ':') return nullptr;
    return skip_blanks(at + 1, end);
}

// Answers where the string value of a member begins, behind its opening quotation mark, found
// by its quoted key among the first characters at `text`; or null. A name can hold a quoted key
// of its own only with its quotation marks escaped, and a name that is the key itself is no
// member's key, as no colon follows it; a wrong match gives bytes whose written form differs from
// the document's text all the same.
const char* find_string_member(const char* text, std::size_t size, std::string_view key)
{
    const std::string_view head(text, size);
    for (std::size_t at = head.find(key); at != std::string_view::npos;
         at = head.find(key, at + 1)) {
        const char* const value = behind_key(text + at, text + size, key);
        if (value != nullptr && value < text + size && *value == '"') return value + 1;
    }
    return nullptr;
}

// The writer's order of a record's first members, which the fast path below reads in place: the
// index first, a drum entry's slot behind it; a name record's bytes are its name's raw bytes.
static_assert(record_extras_of(RecordKind::name).before[0] == extra_index &&
                  record_extras_of(RecordKind::program).before[0] == extra_index &&
                  record_extras_of(RecordKind::drum).before[0] == extra_index &&
                  record_extras_of(RecordKind::drum).before[1] == extra_slot,
              "the fast path reads a record's index, and a drum entry's slot, where they stand");
static_assert(name_record_fields[0].type == FieldType::text && std::size(name_record_fields) == 1,
              "a name record's bytes are its one text field's");
constexpr QuotedKey index_key = quoted_key(record_extra_keys[extra_index], "");
constexpr QuotedKey slot_key = quoted_key(record_extra_keys[extra_slot], "");
constexpr QuotedKey raw_key = quoted_key(record_extra_keys[extra_raw], "");
constexpr QuotedKey name_raw_key = quoted_key(name_record_fields[0].name, raw_suffix);

// Takes a record whose text, from behind its opening brace, is what pcgdump --json writes for
// its bytes, but for blanks between its tokens and the values of some of its fields, with no
// look at its other members one by one: its index, its kit's slot and its bytes are read where
// the writer puts them, the record's text is written again from them and compared with the
// document's. Where the two agree, the record is its bytes; where they differ only in the
// values of some fields, those fields alone are read (take_edited); either way the reader goes
// on at the record's closing brace. Where they differ otherwise (another layout, another order
// of members, a key, a blank within a token, an index, the raw bytes) nothing is taken, and the
// record is read member by member. The writer's text always reads back as its bytes, and blanks
// between tokens change no value, so the ways come to the same record.
bool DocumentHandler::take_unedited(Frame& f)
{
    const int section = f.ctx == Ctx::entries ? 1 : f.section;
    std::size_t ready = json_->ensure(record_look);
    const char* text = json_->ready_text();
    const char* const end = text + ready;
    std::int32_t index = 0;
    std::int32_t slot = 0;
    const char* at = behind_key(skip_blanks(text, end), end, key_view(index_key));
    if (at == nullptr) return false;
    at = read_count(at, end, &index);
    if (at == nullptr || index != plan_->sections[section].records) return false;
    // The bytes: a name record's are its name's, the others' their "raw".
    const auto size = static_cast<std::size_t>(section_record_sizes[section]);
    if (section == 1) {
        at = skip_blanks(at, end);
        if (at == end || *at != ',') return false;
        at = behind_key(skip_blanks(at + 1, end), end, key_view(slot_key));
        if (at == nullptr) return false;
        at = read_count(at, end, &slot);
        if (at == nullptr || slot != f.items - 1) return false;
    }
    const auto rest = static_cast<std::size_t>(end - at);
    const char* const hex =
        find_string_member(at, rest < record_head ? rest : record_head,
                           section == 0 ? key_view(name_raw_key) : key_view(raw_key));
    if (hex == nullptr || static_cast<std::size_t>(end - hex) < 2 * size) return false;
    unchecked_hex(hex, size, bytes_);
    const std::size_t length =
        record_text_(section, index, slot, bytes_, written_form, sizeof written_form, &marks_);
    // The text ends in the closing brace, which is left for the reader to take.
    if (length == 0) return false;
    if (length - 1 > ready) {
        ready = json_->ensure(length - 1);
        text = json_->ready_text();
    }
    int edited = 0;
    const RecordLayout& layout = *section_layouts[section];
    std::ptrdiff_t last = match_edited(text, text + ready, written_form + 1, length - 1, marks_,
                                       layout, edits_, &edited);
    if (last == text_short && ready < record_look_spread) {
        ready = json_->ensure(record_look_spread);
        text = json_->ready_text();
        last = match_edited(text, text + ready, written_form + 1, length - 1, marks_, layout,
                            edits_, &edited);
    }
    if (last < 0 || (edited > 0 && !take_edited(f, section, index, edited))) return false;
    json_->skip(static_cast<std::size_t>(last));
    unedited_ = true;
    return spool_record(*plan_, section, bytes_, size) || fail_write();
}

// Answers the bits of its byte that a field of one byte writes; a wider field writes every bit
// of each of its bytes.
constexpr std::uint8_t field_bits(const Field& field)
{
    if (field.type == FieldType::u8 && field.width == 1)
        return static_cast<std::uint8_t>(field.mask << field.shift);
    return 0xFF;
}

// Answers whether two fields of a layout write a bit of the record both, a block counting as
// all its bytes.
constexpr bool fields_meet(const RecordLayout& layout)
{
    const auto span_of = [](const Field& field) {
        return field.type == FieldType::block ? field.layout->size : field.width;
    };
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const Field& a = layout.fields[i];
        for (std::size_t j = i + 1; j < layout.fields.size(); ++j) {
            const Field& b = layout.fields[j];
            const bool meet = a.offset < b.offset + span_of(b) && b.offset < a.offset + span_of(a);
            if (meet && (a.width != 1 || b.width != 1 || a.type == FieldType::block ||
                         b.type == FieldType::block || (field_bits(a) & field_bits(b)) != 0))
                return true;
        }
    }
    return false;
}

// Answers whether two fields of a layout, or of one of its blocks, write a bit of the record
// both (a block holds no block).
constexpr bool fields_share_bits(const RecordLayout& layout)
{
    return fields_meet(layout) ||
           std::any_of(layout.fields.begin(), layout.fields.end(), [](const Field& field) {
               return field.type == FieldType::block && fields_meet(*field.layout);
           });
}

// A record of which the document gives some fields as written and some otherwise is taken by
// handing the edited fields alone to the handler, the others left as the record's bytes have
// them: which is what handing them on would come to, as no two fields write the same bit.
static_assert(!fields_share_bits(program_record_layout) && !fields_share_bits(drum_entry_layout) &&
                  !fields_share_bits(name_record_layout),
              "two fields write the same bits: a field given as written can not be passed over");

// Hands the tokens of the text from `at` to `end` to the handler, as the reader would; answers
// false at the first the handler refuses, or at a token the record's comparison does not read.
bool DocumentHandler::hand_on(const char* at, const char* const end)
{
    RecordToken token;
    for (at = skip_blanks(at, end); at < end; at = skip_blanks(at, end)) {
        at = read_token(at, end, token);
        if (at == nullptr) return false;
        bool ok = true;
        switch (token.kind) {
        case RecordToken::open: ok = open_value_object(begin_value()); break;
        case RecordToken::close: ok = on_end_object(); break;
        case RecordToken::key: ok = on_key(token.text, token.length); break;
        case RecordToken::string: ok = on_string(token.text, token.length); break;
        case RecordToken::integer: ok = integer(token.integer_value); break;
        case RecordToken::boolean: ok = on_bool(token.boolean_value); break;
        case RecordToken::null: ok = on_null(); break;
        default: break;  // a colon or a comma
        }
        if (!ok) return false;
    }
    return true;
}

// Answers the index among a record layout's fields of the block at a mark's place (1 osc1, 2
// osc2), or -1.
int block_index(const RecordLayout& layout, int place)
{
    const FieldPlace wanted = place == 2 ? FieldPlace::osc2 : FieldPlace::osc1;
    for (std::size_t i = 0; i < layout.fields.size(); ++i)
        if (layout.fields[i].type == FieldType::block && block_place(layout.fields[i]) == wanted)
            return static_cast<int>(i);
    return -1;
}

// Answers the members of a record or block frame that its written text holds, but for the
// edited fields at its place, which are handed on as the document gives them; a text field's
// member holds its raw bytes' member too, and a block with an edited field in it is handed on
// with that field.
std::uint64_t written_members(const Frame& f, const EditedField* edits, int count, int place)
{
    if (f.layout == nullptr) return 0;
    std::uint64_t seen = (bit(static_cast<int>(f.layout->fields.size())) - 1) | extras_of(f.kind);
    for (int e = 0; e < count; ++e) {
        const MarkedField& edited = edits[e].field;
        if (edited.place == place) {
            seen &= ~bit(edited.index);
            if (edited.field != nullptr && edited.field->type == FieldType::text)
                seen &= ~bit(extra_base + extra_text_raw);
        } else if (const int block = block_index(*f.layout, edited.place);
                   place == 0 && block >= 0) {
            seen &= ~bit(block);
        }
    }
    return seen;
}

// Takes a record whose text is the writer's for its bytes but for the values of the fields in
// edits_, which take_unedited found: the document's text of each edited field is handed to the
// handler token by token, as the reader would hand it on, and every other member counts as
// given as written. The writer's text reads back as the record's bytes, and no two fields write
// the same bit, so the members given as written are what the bytes already say: the record's
// index, slot and program are those of its place, its raw bytes are the record's own, and its
// kind is its bytes', which the record's end checks against the bytes the edits make. Answers
// whether the record was taken, its bytes then in bytes_; where the handler refuses it nothing
// is said and nothing is kept, and the record is read member by member, which says why at its
// place.
bool DocumentHandler::take_edited(Frame& f, int section, std::int32_t index, int edited)
{
    const int depth = depth_;
    trial_ = true;
    const bool ok = open_edited(f, section, index, edited) && hand_on_edits(section, edited);
    trial_ = false;
    if (ok && depth_ == depth) return true;
    depth_ = depth;
    kind_given_ = false;
    return false;
}

// Opens the frame of an edited record, every member but the edited fields' counted as given as
// written: its raw bytes those of bytes_, a program's kind that of those bytes.
bool DocumentHandler::open_edited(Frame& f, int section, std::int32_t index, int edited)
{
    if (!open_object(f)) return false;
    Frame& record = top();
    record.seen = written_members(record, edits_, edited, 0);
    if (section != 0) {
        record_.has_raw = true;
        std::memcpy(record_.raw, bytes_, static_cast<std::size_t>(section_layouts[section]->size));
    }
    if (section == 2) {
        const char* const kind = program_kind_name(program_kind(index, bytes_));
        kind_given_ = true;
        keep_text(kind_, sizeof kind_ - 4, kind, std::strlen(kind));
    }
    return true;
}

// Hands on the members of the edited fields, in their record's frame or their block's, which is
// opened and closed around them, and closes the record.
bool DocumentHandler::hand_on_edits(int section, int edited)
{
    const RecordLayout& layout = *section_layouts[section];
    int place = 0;  // the block open, if any
    for (int e = 0; e < edited; ++e) {
        const MarkedField& field = edits_[e].field;
        if (field.place != place && place != 0) {
            if (!on_end_object()) return false;
            place = 0;
        }
        if (field.place != place) {
            const int block = block_index(layout, field.place);
            if (block < 0) return false;
            const char* const name = layout.fields[static_cast<std::size_t>(block)].name;
            if (!on_key(name, std::strlen(name)) || !open_value_object(begin_value())) return false;
            top().seen = written_members(top(), edits_, edited, field.place);
            place = field.place;
        }
        top().hint = field.index;  // the field's key is found at once
        if (!hand_on(edits_[e].begin, edits_[e].end)) return false;
    }
    return (place == 0 || on_end_object()) && on_end_object();
}

bool DocumentHandler::on_start_object()
{
    Frame& f = begin_value();
    if (f.ctx == Ctx::entries && f.items > kit_entries_max)
        return refuse(true, "a kit holds at most 60 entries");
    if (f.ctx == Ctx::kits && short_kit_ >= 0)
        return refuse(true,
                      "only the last kit may hold fewer than 60 entries; the kit before holds %lld",
                      static_cast<long long>(short_kit_));
    if ((f.ctx == Ctx::records || f.ctx == Ctx::entries) && record_text_ != nullptr &&
        take_unedited(f))
        return true;
    return open_value_object(f);
}

// Opens an object met as a value in the frame, which already counts it.
bool DocumentHandler::open_value_object(Frame& f)
{
    if (stopped_) return false;
    // Records and the fields given as objects, most of the objects, are known at once.
    const bool known = f.ctx == Ctx::records || f.ctx == Ctx::entries ||
                       (f.ctx == Ctx::record && f.member >= 0 && f.member < extra_base &&
                        is_object_field(f.layout->fields[static_cast<std::size_t>(f.member)]));
    if (!known && expect(f).kind != Expect::object) return wrong_type(f, "an object");
    return open_object(f);
}

// The lengths of the names of a layout's fields, so that a key is matched against the names of
// its own length alone; one table for each layout met, made when it is first met.
struct NameLengths {
    const RecordLayout* layout = nullptr;
    std::uint8_t lengths[input_fields_max] = {};
};
NameLengths name_length_tables[8];

// Answers the lengths of the names of a layout's fields.
const std::uint8_t* name_lengths(const RecordLayout* layout)
{
    for (NameLengths& table : name_length_tables) {
        if (table.layout == layout) return table.lengths;
        if (table.layout != nullptr) continue;
        table.layout = layout;
        for (std::size_t i = 0; i < layout->fields.size(); ++i) {
            const std::size_t length = std::strlen(layout->fields[i].name);
            table.lengths[i] = static_cast<std::uint8_t>(length < 255 ? length : 255);
        }
        return table.lengths;
    }
    // The model has fewer layouts than there are tables.
    return name_length_tables[0].lengths;
}

// Makes the frame above the top one ready for an object's members, as a new frame is, with no
// copy of a whole frame: frames are large and objects many.
Frame& start_frame(Frame& frame)
{
    frame.ctx = Ctx::root;
    frame.kind = RecordKind::header;
    frame.section = -1;
    frame.layout = nullptr;
    frame.lengths = nullptr;
    frame.place = 0;
    frame.field_place = FieldPlace::record;
    frame.field = nullptr;
    frame.field_index = 0;
    frame.part_index = -1;
    return frame;
}

bool DocumentHandler::open_object(Frame& f)
{
    if (depth_ == max_depth) return refuse(true, "nested too deep");
    Frame& child = f.ctx == Ctx::field ? frames_[depth_] : start_frame(frames_[depth_]);
    switch (f.ctx) {
    case Ctx::root: child.ctx = Ctx::top; break;
    case Ctx::top:
        if (f.member == top_header) {
            child.ctx = Ctx::record;
            child.kind = RecordKind::header;
            child.layout = &header_layout;
            clear_record_input(record_);
        } else {
            child.ctx = Ctx::section;
            child.section = f.member - top_names;
        }
        break;
    case Ctx::records:
        child.ctx = Ctx::record;
        child.kind = f.section == 0 ? RecordKind::name : RecordKind::program;
        child.layout = section_layouts[f.section];
        child.section = f.section;
        clear_record_input(record_);
        break;
    case Ctx::kits: child.ctx = Ctx::kit; break;
    case Ctx::entries:
        child.ctx = Ctx::record;
        child.kind = RecordKind::drum;
        child.layout = &drum_entry_layout;
        child.section = 1;
        clear_record_input(record_);
        break;
    case Ctx::outside:
        child.ctx = Ctx::outside_item;
        outside_size_ = 0;
        break;
    case Ctx::record: {
        const Field& field = f.layout->fields[static_cast<std::size_t>(f.member)];
        if (field.type == FieldType::block) {
            child.ctx = Ctx::record;
            child.kind = RecordKind::block;
            child.layout = field.layout;
            child.place = block_place(field) == FieldPlace::osc2 ? 2 : 1;
            child.field_place = block_place(field);
        } else {
            child.ctx = Ctx::field;
            child.field = &field;
            child.field_index = f.member;
            child.place = f.place;
            child.field_place = f.field_place;
            (void)field_input(child);
        }
        break;
    }
    case Ctx::field:
        child = f;
        child.ctx = Ctx::part;
        child.part_index = f.member - member_first_part;
        break;
    default: break;
    }
    if (child.ctx == Ctx::record) child.lengths = name_lengths(child.layout);
    child.seen = 0;
    child.items = 0;
    child.member = -1;
    child.key[0] = '\0';
    child.hint = 0;
    child.has_label = false;
    ++depth_;
    return true;
}

bool DocumentHandler::on_start_array()
{
    const Frame& f = begin_value();
    if (expect(f).kind != Expect::array) return wrong_type(f, "an array");
    Frame child;
    child.section = f.section;
    if (f.ctx == Ctx::top) child.ctx = Ctx::outside;
    if (f.ctx == Ctx::section) child.ctx = f.section == 1 ? Ctx::kits : Ctx::records;
    if (f.ctx == Ctx::kit) {
        child.ctx = Ctx::entries;
        child.section = 1;
    }
    return push(child);
}

bool DocumentHandler::on_end_array()
{
    const Frame& f = top();
    if (f.ctx == Ctx::entries) {
        // The entries are written one after another: a kit of no entry, or of fewer than 60
        // before another kit, would move the entries behind it into other kits.
        if (f.items == 0) return refuse(false, "a kit holds 1 to 60 entries, found none");
        if (f.items < kit_entries_max) short_kit_ = f.items;
    }
    --depth_;
    return true;
}

// Answers the number of a record's member by its key: a field's index, or an extra's number
// from extra_base; -1 for a key the record does not have.
int record_member(Frame& f, const char* key, std::size_t length)
{
    const auto& fields = f.layout->fields;
    // Documents come in the layout's order: the field after the last one is tried first. A name
    // of another length is passed over without a look at its characters.
    const auto count = static_cast<int>(fields.size());
    const auto is_field = [&](int i) {
        return f.lengths[i] == length &&
               same_text(fields[static_cast<std::size_t>(i)].name, key, length);
    };
    if (f.hint < count && is_field(f.hint)) return f.hint++;
    for (int i = 0; i < count; ++i) {
        if (!is_field(i)) continue;
        f.hint = i + 1;
        return i;
    }
    const std::uint64_t extras = extras_of(f.kind);
    for (int e = 0; e < extra_count; ++e) {
        if ((extras & bit(extra_base + e)) == 0) continue;
        if (e == extra_text_raw) {
            if (is_raw_companion_key(text_field(*f.layout), key, length)) return extra_base + e;
        } else if (is_key(record_extra_keys[e], key, length)) {
            return extra_base + e;
        }
    }
    return -1;
}

// Answers the number of a member of a field's or a part's object: 0 its value, 1 its label,
// 2 and on a bit field's parts; -1 for a key it does not have.
int field_member(const Frame& f, const char* key, std::size_t length)
{
    if (is_word(key, length, value_key)) return member_value;
    if (f.ctx == Ctx::part) {
        const FieldPart& part = f.field->parts[static_cast<std::size_t>(f.part_index)];
        if (is_word(key, length, label_key) && part.label != LabelKind::none) return member_label;
        return -1;
    }
    if (is_word(key, length, label_key) && f.field->label != LabelKind::none) return member_label;
    for (std::size_t i = 0; i < f.field->parts.size(); ++i)
        if (is_key(f.field->parts[i].name, key, length))
            return member_first_part + static_cast<int>(i);
    return -1;
}

bool DocumentHandler::on_key(const char* text, std::size_t length)
{
    Frame& f = top();
    const std::size_t size = length;
    int member = -1;
    const char* title = "the document";
    switch (f.ctx) {
    case Ctx::top: member = find_member(top_keys.data(), top_member_count, text, size); break;
    case Ctx::section:
        member = find_member(section_member_keys[static_cast<std::size_t>(f.section)].data(),
                             section_member_count, text, size);
        title = "a section";
        break;
    case Ctx::kit:
        member = find_member(kit_keys.data(), kit_member_count, text, size);
        title = "a kit";
        break;
    case Ctx::record:
        member = record_member(f, text, size);
        title = record_titles[static_cast<int>(f.kind)];
        break;
    case Ctx::field:
    case Ctx::part:
        member = field_member(f, text, size);
        title = f.ctx == Ctx::part ? "the part's object" : "the field's object";
        break;
    case Ctx::outside_item:
        member = find_member(outside_keys.data(), outside_member_count, text, size);
        title = "an entry of \"outside\"";
        break;
    default: break;
    }
    f.member = member;
    if (member < 0) {
        keep_text(f.key, key_max, text, length);
        return refuse(true, "unknown member in %s", title);
    }
    if ((f.seen & bit(member)) != 0) return refuse(true, "a member given twice");
    f.seen |= bit(member);
    return true;
}

bool DocumentHandler::require(const Frame& f, std::uint64_t required, const char* const* names)
{
    const std::uint64_t lacking = required & ~f.seen;
    if (lacking == 0) return true;
    const int member = __builtin_ctzll(lacking);
    const char* name = "";
    if (names != nullptr) {
        name = names[member];
    } else if (member < extra_base) {
        name = f.layout->fields[static_cast<std::size_t>(member)].name;
    } else if (member == extra_base + extra_text_raw) {
        char key[key_max];
        (void)format_into(key, sizeof key, "%s%s", text_field(*f.layout).name, raw_suffix);
        return refuse(false, "missing member \"%s\"", key);
    } else {
        name = record_extra_keys[member - extra_base];
    }
    return refuse(false, "missing member \"%s\"", name);
}

bool DocumentHandler::end_record(Frame& f)
{
    const std::uint64_t fields = bit(static_cast<int>(f.layout->fields.size())) - 1;
    if (!require(f, fields | extras_of(f.kind), nullptr)) return false;
    if (f.kind == RecordKind::block) return true;
    int part = -1;
    const Field* const wrong = compose_record(*f.layout, record_, bytes_, &part);
    if (wrong != nullptr)
        return refuse(false, "the part \"%s\" of %s disagrees with the field's value",
                      wrong->parts[static_cast<std::size_t>(part)].name, wrong->name);
    if (f.kind == RecordKind::program && !check_kind(f)) return false;
    if (f.kind == RecordKind::header) {
        // The tool writes PCG files only: an edited magic would make a file that no form reads.
        if (std::memcmp(bytes_, pcg_magic, sizeof pcg_magic - 1) != 0)
            return refuse(false, "the magic is not \"KORG\": the file would be no PCG file");
        // A count is its section's size in records, as the directory gives it.
        for (int s = 0; s < 3; ++s) {
            const std::int64_t count =
                le32s(bytes_ + section_entries[s] + 4) / section_record_sizes[s];
            if (counts_[s] != count)
                return refuse(false, "\"%s\" is %lld, but the section's size makes it %lld",
                              record_extra_keys[extra_names_count + s],
                              static_cast<long long>(counts_[s]), static_cast<long long>(count));
        }
        std::memcpy(plan_->header, bytes_, pcg_header_size);
        return true;
    }
    // An edited record handed on is kept by the one who handed it on.
    if (trial_) return true;
    const auto size = static_cast<std::size_t>(f.layout->size);
    return spool_record(*plan_, f.section, bytes_, size) || fail_write();
}

bool DocumentHandler::end_field(Frame& f)
{
    FieldInput& in = field_input(f);
    const Field& field = *f.field;
    if (f.has_label) {
        if (in.has_value) {
            if (!label_matches(field, f.field_place, in.value, f.label))
                return refuse(false, "the label \"%s\" and the value %lld disagree", f.label,
                              static_cast<long long>(in.value));
            return true;
        }
        const std::int64_t value = value_of_label(field, f.field_place, f.label);
        if (value < 0) return refuse_unnamed(value, f.label);
        in.has_value = true;
        in.value = value;
        return true;
    }
    bool parts = false;
    for (std::size_t i = 0; i < field.parts.size(); ++i) parts = parts || in.parts[i].has_value;
    if (in.has_value || parts) return true;
    return refuse_no_value(field.label != LabelKind::none);
}

// Answers the place of the record being read: its index among its section's records (for a
// drum entry, among all the section's entries), which is how many came before it.
std::int64_t DocumentHandler::record_place(const Frame& f) const
{
    return plan_->sections[f.section].records;
}

// Checks a record's "index", or a drum entry's "slot", against where the record stands.
bool DocumentHandler::check_place(const Frame& f, std::int64_t value)
{
    if (f.member == extra_base + extra_slot) {
        const std::int64_t slot = parent_items() - 1;
        if (value == slot) return true;
        return refuse(true, "expected %lld, the entry's place in its kit, found %lld",
                      static_cast<long long>(slot), static_cast<long long>(value));
    }
    const std::int64_t place = record_place(f);
    if (value == place) return true;
    return refuse(true, "expected %lld, the record's place in its section, found %lld",
                  static_cast<long long>(place), static_cast<long long>(value));
}

// Takes a string the document gives where the record or kit has a label of its own: a field's
// label is kept; a record's "program" and a kit's "kit" must be the label of where it stands; a
// program record's "kind" is kept, to be checked against the record at its end.
bool DocumentHandler::check_label(const Frame& f, const char* text, std::size_t length)
{
    char expected[16] = {};
    if (f.ctx == Ctx::kit && f.member == kit_label) {
        const std::int64_t kit = parent_items() - 1;
        (void)format_into(expected, sizeof expected, "Dr%lld",
                          static_cast<long long>(kit) + first_drum_kit);
    } else if (f.ctx == Ctx::record && f.member == extra_base + extra_program) {
        (void)format_into(expected, sizeof expected, "%s",
                          program_label(static_cast<std::int32_t>(record_place(f))));
    } else if (f.ctx == Ctx::record && f.member == extra_base + extra_kind) {
        kind_given_ = true;
        keep_text(kind_, sizeof kind_ - 4, text, length);
        if (std::memchr(text, '\0', length) != nullptr) kind_[0] = '\0';
        return true;
    } else {
        return true;
    }
    if (std::strlen(expected) == length && std::memcmp(expected, text, length) == 0) return true;
    char found[key_max + 8];
    keep_text(found, key_max, text, length);
    return refuse(true, "expected \"%s\", the label of %s place, found \"%s\"", expected,
                  f.ctx == Ctx::kit ? "the kit's" : "the record's", found);
}

// Checks a program record's "kind" against what its bytes and its place make it.
bool DocumentHandler::check_kind(const Frame& f)
{
    if (!kind_given_) return true;
    kind_given_ = false;
    const auto index = static_cast<std::int32_t>(record_place(f));
    const char* const kind = program_kind_name(program_kind(index, bytes_));
    if (std::strcmp(kind, kind_) == 0) return true;
    if (index >= normal_program_count)
        return refuse(false,
                      "\"kind\" is \"%s\", but the record is \"%s\", a drum program by its place",
                      kind_, kind);
    return refuse(false, "\"kind\" is \"%s\", but the record is \"%s\" by its osc_mode", kind_,
                  kind);
}

// Refuses a label given alone that names no value: a fallback label (-2), which several values
// share, or one that no value has.
bool DocumentHandler::refuse_unnamed(std::int64_t value, const char* label)
{
    if (value == -2)
        return refuse(false, "\"%s\" is a fallback label, which names no value; give the value",
                      label);
    return refuse(false, "no value has the label \"%s\"", label);
}

// Refuses a field or part given neither by its value nor, where it has one, by its label.
bool DocumentHandler::refuse_no_value(bool labelled)
{
    return refuse(false,
                  labelled ? "missing member \"value\" or \"label\"" : "missing member \"value\"");
}

bool DocumentHandler::end_part(Frame& f)
{
    PartInput& in = field_input(f).parts[f.part_index];
    const FieldPart& part = f.field->parts[static_cast<std::size_t>(f.part_index)];
    if (f.has_label) {
        if (in.has_value) {
            if (!part_label_matches(part, in.value, f.label))
                return refuse(false, "the label \"%s\" and the value %d disagree", f.label,
                              in.value);
            return true;
        }
        const int value = part_value_of_label(part, f.label);
        if (value < 0) return refuse_unnamed(value, f.label);
        in.has_value = true;
        in.value = value;
        return true;
    }
    if (in.has_value) return true;
    return refuse_no_value(part.label != LabelKind::none);
}

bool DocumentHandler::end_top(const Frame& f)
{
    if ((f.seen & bit(top_header)) == 0) return refuse(false, "missing member \"header\"");
    constexpr std::uint64_t whole =
        bit(top_names) | bit(top_drums) | bit(top_programs) | bit(top_outside);
    if ((f.seen & whole) != whole)
        return refuse(false,
                      "the document holds only part of the file, as --names, --drums, "
                      "--programs or --program make it; -r needs the document of the whole file");
    return require(f, bit(top_path), top_keys.data());
}

bool DocumentHandler::on_end_object()
{
    if (unedited_) {
        unedited_ = false;
        return true;
    }
    Frame& f = top();
    bool ok = true;
    switch (f.ctx) {
    case Ctx::top: ok = end_top(f); break;
    case Ctx::section:
        ok = require(f, bit(section_member_count) - 1,
                     section_member_keys[static_cast<std::size_t>(f.section)].data());
        break;
    case Ctx::kit: ok = require(f, bit(kit_member_count) - 1, kit_keys.data()); break;
    case Ctx::record: ok = end_record(f); break;
    case Ctx::field: ok = end_field(f); break;
    case Ctx::part: ok = end_part(f); break;
    case Ctx::outside_item:
        ok = require(f, bit(outside_member_count) - 1, outside_keys.data()) &&
             (spool_outside(outside_offset_, outside_bytes_, outside_size_) || fail_write());
        break;
    default: break;
    }
    if (!ok) return false;
    --depth_;
    return true;
}

// The run's reader, handler and input, kept out of the stack: the input holds a large block.
DocumentHandler handler;
JsonInput json_input;

}  // namespace

ReadResult read_document(int fd, const char* name, FilePlan& plan, RecordText record_text)
{
    json_input.reset(fd);
    handler.reset(&json_input, &plan, name, record_text);
    const JsonParseResult result = parse_json(json_input, handler);
    if (json_input.read_error() != 0) {
        (void)std::fprintf(stderr, "pcgdump: %s: %s\n", shown_text(name).text,
                           std::strerror(json_input.read_error()));
        return ReadResult::failed;
    }
    if (handler.stopped()) return handler.failed() ? ReadResult::failed : ReadResult::refused;
    if (json_input.was_cut()) {
        char why[96];
        (void)format_into(why, sizeof why, "a string longer than any member takes, %llu bytes",
                          static_cast<unsigned long long>(json_string_max));
        (void)handler.refuse_at(json_input.Tell(), true, why);
        return ReadResult::refused;
    }
    if (result.error == nullptr && !json_input.at_end()) {
        // The reader takes a NUL byte for the end: whatever follows it would be ignored.
        (void)handler.refuse_at(json_input.Tell(), false,
                                "not JSON: a NUL byte, which ends no document");
        return ReadResult::refused;
    }
    if (result.error != nullptr) {
        // The reader's own words, as a phrase: its first letter lower case, no full stop.
        char why[160] = {};
        (void)format_into(why, sizeof why, "not JSON: %s", result.error);
        why[10] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[10])));
        const std::size_t length = std::strlen(why);
        if (length > 0 && why[length - 1] == '.') why[length - 1] = '\0';
        (void)handler.refuse_at(result.error_offset, true, why);
        return ReadResult::refused;
    }
    plan.end_line = json_input.line();
    plan.end_column = json_input.column(json_input.Tell());
    return ReadResult::done;
}

}  // namespace pcgdump
