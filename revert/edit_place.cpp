#include "revert/edit_place.h"

#include <cstdio>
#include <cstring>

#include "format/kit_grouping.h"
#include "format/program_label.h"
#include "format/selection.h"
#include "output/out_format.h"
#include "output/terminal.h"
#include "output/utf8.h"
#include "revert/field_input.h"

namespace pcgdump {

namespace {

// The longest text of a record, a field's name or a value that the messages quote.
constexpr std::size_t quoted_max = 64;

// Says on standard error why a --set argument is refused, and answers false.
bool refuse(const char* argument, const char* why)
{
    (void)std::fprintf(stderr, "pcgdump: --set '%s': %s\n", shown_text(argument).text, why);
    return false;
}

// Copies a piece of the argument into `to` as a NUL-terminated text, cut at quoted_max.
void take_text(char* to, const char* text, std::size_t length)
{
    const std::size_t kept = length < quoted_max ? length : quoted_max;
    std::memcpy(to, text, kept);
    to[kept] = '\0';
}

// Answers whether a piece of the argument is the text, in this case exactly.
bool is_text(const char* piece, std::size_t length, const char* text)
{
    return std::strlen(text) == length && std::memcmp(piece, text, length) == 0;
}

// Reads a decimal number of at most `digits` digits from the whole of a piece; answers false for
// anything else.
bool read_decimal(const char* text, std::size_t length, std::size_t digits, std::int64_t* value)
{
    if (length == 0 || length > digits) return false;
    std::int64_t number = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        number = number * 10 + (text[i] - '0');
    }
    *value = number;
    return true;
}

// Reads an integer, its sign optional, from the whole of a text.
bool read_integer(const char* text, std::int64_t* value)
{
    const bool negative = text[0] == '-';
    const std::size_t skip = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (!read_decimal(text + skip, std::strlen(text + skip), 18, value)) return false;
    if (negative) *value = -*value;
    return true;
}

// Reads a drum entry's place, "Dr7#03" (the kit's label in any case, '#', the slot), into its
// index in the drum-kit section.
bool read_drum_entry(const char* text, std::size_t length, std::int32_t* index)
{
    const char* const hash = static_cast<const char*>(std::memchr(text, '#', length));
    if (hash == nullptr || length < 3 || upper_case(text[0]) != 'D' || upper_case(text[1]) != 'R')
        return false;
    std::int64_t kit = 0;
    std::int64_t slot = 0;
    const auto kit_digits = static_cast<std::size_t>(hash - text) - 2;
    const std::size_t slot_digits = length - static_cast<std::size_t>(hash - text) - 1;
    if (!read_decimal(text + 2, kit_digits, 6, &kit) ||
        !read_decimal(hash + 1, slot_digits, 2, &slot))
        return false;
    if (kit < first_drum_kit || slot >= drums_per_kit) return false;
    *index = static_cast<std::int32_t>((kit - first_drum_kit) * drums_per_kit + slot);
    return true;
}

// Answers the field of this name among a layout's fields, with its place, or null.
const Field* find_field(const RecordLayout& layout, const char* name, std::size_t length,
                        int* index)
{
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        if (is_text(name, length, layout.fields[i].name)) {
            *index = static_cast<int>(i);
            return &layout.fields[i];
        }
    }
    return nullptr;
}

// Writes the names of a bit field's parts, "mono, hold", for the messages.
void part_names(const Field& field, char* to, std::size_t size)
{
    std::size_t at = 0;
    to[0] = '\0';
    for (const FieldPart& part : field.parts)
        at += format_into(to + at, size - at, "%s%s", at == 0 ? "" : ", ", part.name);
}

// Reads the field after the record's dot, "osc1.vdf_cutoff" or "voice_flags.hold", into the
// place; answers false after saying why.
bool read_field(const char* argument, const char* path, std::size_t length, SetPlace& place)
{
    const RecordLayout& layout =
        place.record.section == 1 ? drum_entry_layout : program_record_layout;
    const char* const end = path + length;
    const char* dot = static_cast<const char*>(std::memchr(path, '.', length));
    const char* name_end = dot != nullptr ? dot : end;
    char found[quoted_max + 1];
    char why[256];
    const Field* field =
        find_field(layout, path, static_cast<std::size_t>(name_end - path), &place.field_index);
    if (field == nullptr) {
        take_text(found, path, static_cast<std::size_t>(name_end - path));
        (void)format_into(why, sizeof why,
                          "expected a field of %s as the JSON document names it, found \"%s\"",
                          place.record.section == 1 ? "a drum entry" : "a program record",
                          shown_text(found).text);
        return refuse(argument, why);
    }
    if (field->type == FieldType::block) {
        place.block = field;
        if (dot == nullptr) {
            (void)format_into(why, sizeof why,
                              "expected a field of %s after \"%s.\", such as %s.vdf_cutoff",
                              field->name, field->name, field->name);
            return refuse(argument, why);
        }
        const char* const inner = dot + 1;
        dot = static_cast<const char*>(
            std::memchr(inner, '.', static_cast<std::size_t>(end - inner)));
        name_end = dot != nullptr ? dot : end;
        field = find_field(*place.block->layout, inner, static_cast<std::size_t>(name_end - inner),
                           &place.field_index);
        if (field == nullptr) {
            take_text(found, inner, static_cast<std::size_t>(name_end - inner));
            (void)format_into(why, sizeof why,
                              "expected a field of an oscillator block as the JSON document names "
                              "it, found \"%s\"",
                              shown_text(found).text);
            return refuse(argument, why);
        }
    }
    place.field = field;
    if (dot == nullptr) return true;
    const char* const part = dot + 1;
    const auto part_length = static_cast<std::size_t>(end - part);
    for (std::size_t i = 0; i < field->parts.size(); ++i) {
        if (is_text(part, part_length, field->parts[i].name)) {
            place.part = static_cast<int>(i);
            return true;
        }
    }
    take_text(found, part, part_length);
    if (field->parts.empty()) {
        (void)format_into(why, sizeof why,
                          "expected '=' after %s, which has no parts, found \".%s\"", field->name,
                          shown_text(found).text);
    } else {
        char parts[128];
        part_names(*field, parts, sizeof parts);
        (void)format_into(why, sizeof why, "expected a part of %s (%s), found \"%s\"", field->name,
                          parts, shown_text(found).text);
    }
    return refuse(argument, why);
}

// Reads a text field's value: its characters as UTF-8, each one byte (U+0000 to U+00FF).
bool read_text(const char* argument, const char* text, const Field& field, SetValue& value)
{
    // NOLINTNEXTLINE(*-reinterpret-cast): the argument's characters are read as the bytes they are
    const auto* at = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = at + std::strlen(text);
    char why[160];
    value.byte_count = 0;
    while (at < end) {
        const std::size_t width = utf8_sequence(at, end);
        if (width == 0)
            return refuse(argument,
                          "expected a text in UTF-8, found a byte that begins no character");
        unsigned code = at[0];
        if (width > 1) {
            code = at[0] & (0x3FU >> (width - 1));
            for (std::size_t k = 1; k < width; ++k) code = code << 6 | (at[k] & 0x3FU);
        }
        if (code > 0xFF || value.byte_count == field.width) {
            if (code > 0xFF)
                (void)format_into(why, sizeof why,
                                  "expected a text of at most %d characters, each U+0000 to "
                                  "U+00FF, found U+%04X",
                                  field.width, code);
            else
                (void)format_into(why, sizeof why,
                                  "expected a text of at most %d characters, each U+0000 to "
                                  "U+00FF, found more",
                                  field.width);
            return refuse(argument, why);
        }
        value.bytes[value.byte_count++] = static_cast<std::uint8_t>(code);
        at += width;
    }
    return true;
}

// Answers the value of a hexadecimal digit in either case, or -1.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads a raw field's value: its bytes in hexadecimal, two digits a byte.
bool read_hex(const char* argument, const char* text, const Field& field, SetValue& value)
{
    const std::size_t length = std::strlen(text);
    bool good = length == 2 * static_cast<std::size_t>(field.width);
    for (std::size_t i = 0; good && i < length; i += 2) {
        const int high = hex_digit(text[i]);
        const int low = hex_digit(text[i + 1]);
        good = high >= 0 && low >= 0;
        value.bytes[i / 2] = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (good) {
        value.byte_count = field.width;
        return true;
    }
    char why[160];
    (void)format_into(why, sizeof why,
                      "expected %d bytes in hexadecimal, two digits a byte, found \"%s\"",
                      field.width, shown_text(text).text);
    return refuse(argument, why);
}

// Says that a value is none of what was expected: an integer in a range, or where the field or
// part has labels, one of them; a label no value has, or one several share, is named so.
bool refuse_value(const char* argument, const char* text, std::int64_t low, std::int64_t high,
                  bool labelled, std::int64_t label_answer)
{
    char why[320];
    const char* const also = labelled ? " or a label of the field's values" : "";
    std::int64_t number = 0;
    if (read_integer(text, &number) || !labelled)
        (void)format_into(why, sizeof why, "expected an integer from %lld to %lld%s, found %s",
                          static_cast<long long>(low), static_cast<long long>(high), also,
                          shown_text(text).text);
    else if (label_answer == -2)
        (void)format_into(
            why, sizeof why,
            "expected an integer from %lld to %lld%s, found \"%s\", a fallback label, "
            "which names no value",
            static_cast<long long>(low), static_cast<long long>(high), also, shown_text(text).text);
    else
        (void)format_into(why, sizeof why,
                          "expected an integer from %lld to %lld%s, found \"%s\", which no value "
                          "has",
                          static_cast<long long>(low), static_cast<long long>(high), also,
                          shown_text(text).text);
    return refuse(argument, why);
}

// Reads the value of a part of a bit field: a flag as 0, 1, true, false or its label; a number
// as its code or its label; a sign as one of its four characters.
bool read_part_value(const char* argument, const char* text, const FieldPart& part, SetValue& value)
{
    if (part.kind == PartKind::sign) {
        if (std::strlen(text) == 1 && std::strchr("0+-?", text[0]) != nullptr) {
            value.number = static_cast<unsigned char>(text[0]);
            return true;
        }
        char why[160];
        (void)format_into(why, sizeof why,
                          "expected a sign: \"0\", \"+\", \"-\" or \"?\", found \"%s\"",
                          shown_text(text).text);
        return refuse(argument, why);
    }
    const int high = part.kind == PartKind::flag ? 1 : part.mask;
    std::int64_t number = 0;
    if (read_integer(text, &number)) {
        if (number < 0 || number > high)
            return refuse_value(argument, text, 0, high, part.label != LabelKind::none, -1);
        value.number = number;
        return true;
    }
    if (part.kind == PartKind::flag &&
        (std::strcmp(text, "true") == 0 || std::strcmp(text, "false") == 0)) {
        value.number = text[0] == 't' ? 1 : 0;
        return true;
    }
    const int found = part.label != LabelKind::none ? part_value_of_label(part, text) : -1;
    if (found >= 0) {
        value.number = found;
        return true;
    }
    return refuse_value(argument, text, 0, high, part.label != LabelKind::none, found);
}

// Reads a field's value: its number in the field's range, or its label where it has one.
bool read_number_value(const char* argument, const char* text, const SetPlace& place,
                       SetValue& value)
{
    const Field& field = *place.field;
    const std::int64_t low = field_min(field);
    const std::int64_t high = field_max(field);
    const bool labelled = field.label != LabelKind::none;
    std::int64_t number = 0;
    if (read_integer(text, &number)) {
        if (number < low || number > high)
            return refuse_value(argument, text, low, high, labelled, -1);
        value.number = number;
        return true;
    }
    const FieldPlace at = place.block != nullptr ? block_place(*place.block) : FieldPlace::record;
    const std::int64_t found = labelled ? value_of_label(field, at, text) : -1;
    if (found >= 0) {
        value.number = found;
        return true;
    }
    return refuse_value(argument, text, low, high, labelled, found);
}

}  // namespace

bool read_program_label(const char* text, std::size_t length, std::int32_t* index)
{
    char label[16];
    if (length == 0 || length >= sizeof label) return false;
    std::memcpy(label, text, length);
    label[length] = '\0';
    const int slot = program_label_slot(label);
    if (slot >= 0) {
        *index = slot;
        return true;
    }
    const std::int32_t record = program_record_index(label);
    if (record < 0) return false;
    *index = record;
    return true;
}

void record_name(const EditRecord& record, char* to, std::size_t size)
{
    if (record.section == 1) {
        const KitPlace place = kit_place(record.index);
        (void)format_into(to, size, "Dr%d#%02d", static_cast<int>(place.kit),
                          static_cast<int>(place.slot));
        return;
    }
    // A label that an earlier record carries too is named with its index, as --diff names it.
    if (program_label_slot(record.index) != record.index)
        (void)format_into(to, size, "%s/%d", program_label(record.index),
                          static_cast<int>(record.index));
    else
        (void)format_into(to, size, "%s", program_label(record.index));
}

bool read_set(const char* argument, SetEdit& edit)
{
    edit = SetEdit{};
    const char* const dot = std::strchr(argument, '.');
    const char* const equals = dot != nullptr ? std::strchr(dot, '=') : nullptr;
    if (dot == nullptr || equals == nullptr)
        return refuse(argument,
                      "expected PLACE=VALUE: a program or a drum entry, a dot, a field's name, "
                      "'=' and the value, such as D23.osc1.vdf_cutoff=60");
    const auto record_length = static_cast<std::size_t>(dot - argument);
    EditRecord& record = edit.place.record;
    if (read_drum_entry(argument, record_length, &record.index)) {
        record.section = 1;
    } else if (!read_program_label(argument, record_length, &record.index)) {
        char found[quoted_max + 1];
        char why[320];
        take_text(found, argument, record_length);
        (void)format_into(why, sizeof why,
                          "expected a program (D11 to D88, Dr7 to Dr>, in any case, or a label "
                          "with its record's index, Dr7/72) or a drum entry (Dr7#03) before the "
                          "dot, found \"%s\"",
                          shown_text(found).text);
        return refuse(argument, why);
    }
    if (!read_field(argument, dot + 1, static_cast<std::size_t>(equals - dot - 1), edit.place))
        return false;
    const char* const text = equals + 1;
    const Field& field = *edit.place.field;
    if (edit.place.part >= 0)
        return read_part_value(argument, text,
                               field.parts[static_cast<std::size_t>(edit.place.part)], edit.value);
    switch (field.type) {
    case FieldType::text: return read_text(argument, text, field, edit.value);
    case FieldType::raw: return read_hex(argument, text, field, edit.value);
    default: return read_number_value(argument, text, edit.place, edit.value);
    }
}

}  // namespace pcgdump
