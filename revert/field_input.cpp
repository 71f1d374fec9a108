#include "revert/field_input.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "format/program_label.h"

namespace pcgdump {

namespace {

// Answers whether two labels are the same as words (label_word), in any case: the document
// may give a label as the report pads it ("ON ") or as a word ("on").
bool same_label(const char* shown, const char* given)
{
    if (shown == nullptr) return false;
    const std::string_view a = label_word(shown);
    const std::string_view b = label_word(given);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper_case(a[i]) != upper_case(b[i])) return false;
    return true;
}

// The sign characters, the values a sign part takes.
constexpr char signs[] = {'0', '+', '-', '?'};

// Makes a text field's bytes from a new text: the text, a NUL behind it, and behind that the
// bytes that lay behind the old text's NUL where they were, else NULs, so that a record keeps
// the padding it had. The same text leaves the bytes as they are.
void set_text(const Field& field, std::uint8_t* record, const FieldInput& in)
{
    std::uint8_t* const p = record + field.offset;
    const int old_length = text_length(field, record);
    if (in.byte_count == old_length &&
        std::memcmp(p, in.bytes, static_cast<std::size_t>(old_length)) == 0)
        return;
    for (int at = 0; at < field.width; ++at) {
        if (at < in.byte_count)
            p[at] = in.bytes[at];
        else if (at == in.byte_count || at <= old_length)
            p[at] = 0;
    }
}

// Makes one field's bytes from what was given for it; answers false, with the part, when a
// bit field's parts disagree with both its value and its raw byte.
bool compose_field(const Field& field, const FieldInput& in, std::uint32_t stamp,
                   std::uint8_t* record, int* part)
{
    if (in.stamp != stamp) return true;
    switch (field.type) {
    case FieldType::text:
        if (in.has_raw)
            std::memcpy(record + field.offset, in.raw, static_cast<std::size_t>(field.width));
        if (in.has_bytes) set_text(field, record, in);
        return true;
    case FieldType::raw:
        if (in.has_bytes)
            std::memcpy(record + field.offset, in.bytes, static_cast<std::size_t>(field.width));
        return true;
    case FieldType::bits: {
        const std::uint8_t base = record[field.offset];
        const auto value = in.has_value ? static_cast<std::uint8_t>(in.value) : base;
        std::uint8_t byte = value;
        for (std::size_t i = 0; i < field.parts.size(); ++i) {
            const PartInput& p = in.parts[i];
            if (!p.has_value) continue;
            const FieldPart& fp = field.parts[i];
            if (value == base) {
                byte = apply_part(fp, byte, p.value);
            } else if (p.value != part_value(fp, value) && p.value != part_value(fp, base)) {
                // The value was changed, and the part too, to something else again.
                *part = static_cast<int>(i);
                return false;
            }
        }
        record[field.offset] = byte;
        return true;
    }
    case FieldType::block: return true;
    default:
        if (in.has_value) set_field_value(field, record, in.value);
        return true;
    }
}

}  // namespace

void clear_record_input(RecordInput& input)
{
    ++input.stamp;
    input.has_raw = false;
    for (std::uint64_t& fields : input.given) fields = 0;
}

FieldInput& field_of(RecordInput& input, int place, int index)
{
    FieldInput& field = input.fields[place][index];
    if (field.stamp != input.stamp) {
        // Only the marks of what was given: the values behind them are read only once given.
        field.stamp = input.stamp;
        input.given[place] |= std::uint64_t{1} << index;
        field.has_value = false;
        field.has_bytes = false;
        field.has_raw = false;
        for (PartInput& part : field.parts) part.has_value = false;
    }
    return field;
}

bool label_matches(const Field& field, FieldPlace place, std::int64_t value, const char* label)
{
    // A label is made from the field's own bytes alone: they are set in a record of zeros and
    // made zeros again, so that no call clears the whole record.
    static std::uint8_t record[program_record_size] = {};
    set_field_value(field, record, value);
    const bool same = same_label(field_label(field, record, place), label);
    std::memset(record + field.offset, 0, static_cast<std::size_t>(field.width));
    return same;
}

std::int64_t value_of_label(const Field& field, FieldPlace place, const char* label)
{
    std::int64_t found = -1;
    int matches = 0;
    for (std::int64_t value = field_min(field); value <= field_max(field); ++value) {
        if (!label_matches(field, place, value, label)) continue;
        if (matches++ == 0) found = value;
    }
    // Several values share a label the vocabulary falls back on, such as "Multi???"; a label
    // that several values show for a reason of their own ("Double") names the first of them.
    if (matches > 1 && std::strchr(label, '?') != nullptr) return -2;
    return found;
}

bool part_label_matches(const FieldPart& part, int value, const char* label)
{
    return same_label(part_label(part, apply_part(part, 0, value)), label);
}

int part_value_of_label(const FieldPart& part, const char* label)
{
    int found = -1;
    int matches = 0;
    if (part.kind == PartKind::sign) {
        for (const char sign : signs) {
            const int value = static_cast<unsigned char>(sign);
            if (part_label_matches(part, value, label) && matches++ == 0) found = value;
        }
        return found;
    }
    for (int value = 0; value <= part_max(part); ++value)
        if (part_label_matches(part, value, label) && matches++ == 0) found = value;
    if (matches > 1 && std::strchr(label, '?') != nullptr) return -2;
    return found;
}

const Field* compose_record(const RecordLayout& layout, const RecordInput& input,
                            std::uint8_t* record, int* part)
{
    const auto size = static_cast<std::size_t>(layout.size);
    if (input.has_raw)
        std::memcpy(record, input.raw, size);
    else
        std::memset(record, 0, size);
    // The fields given, in the layout's order, each block's own at the block's place.
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const Field& field = layout.fields[i];
        if ((input.given[0] >> i & 1U) != 0 &&
            !compose_field(field, input.fields[0][i], input.stamp, record, part))
            return &field;
        if (field.type != FieldType::block) continue;
        const int place = block_place(field) == FieldPlace::osc2 ? 2 : 1;
        for (std::uint64_t given = input.given[place]; given != 0; given &= given - 1) {
            const auto j = static_cast<std::size_t>(std::countr_zero(given));
            const Field& inner = field.layout->fields[j];
            if (!compose_field(inner, input.fields[place][j], input.stamp, record + field.offset,
                               part))
                return &inner;
        }
    }
    return nullptr;
}

}  // namespace pcgdump
