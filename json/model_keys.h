// The members of the format model's fields in the JSON document, made while compiling from the
// model's names: for every field of every layout at each place it is read, the text a member
// starts with (the comma, the quoted key and the colon) and how its value is written, in the
// layout's order, so that the document finds a field's text by its place in the layout and lays
// it down in one move.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "format/document_shape.h"
#include "format/field_model.h"
#include "output/json_writer.h"

namespace pcgdump {

// How the document writes a field's value.
enum class JsonValueKind : std::uint8_t {
    number,    // the bare number
    labelled,  // the number with its label: a kept text of json_number_text_size
    bits,      // a bit field's byte with its label and parts: a kept text of json_bits_text_size
    text,      // the text, then its raw bytes under the key with "_raw"
    hex,       // the bytes in hexadecimal
    block,     // an oscillator block: an object of its own fields
};

// The room of a member's start: a comma, a key of json_max_key characters in its quotation
// marks, the colon, and the NULs behind them that a fixed-size move lays down too.
inline constexpr std::size_t json_lead_size = 40;

// The sizes of a kept text of a labelled number and of a bit field, its length in its last
// byte (see json/value_texts.h).
inline constexpr std::size_t json_number_text_size = 64;
inline constexpr std::size_t json_bits_text_size = 128;

// One field's member as the document writes it.
struct JsonMember {
    char lead[json_lead_size] = {};  // ,"key": and NULs behind it, which the value covers
    std::uint8_t lead_length = 0;    // of the comma, the quoted key and the colon
    JsonValueKind kind = JsonValueKind::number;
    std::uint8_t kept = 0;               // a labelled value's table of kept texts
    char raw_lead[json_lead_size] = {};  // a text's ,"key_raw": and NULs behind it
    std::uint8_t raw_lead_length = 0;
    std::uint16_t room = 0;  // the most the member lays down, NULs behind its texts included
};

namespace model_keys {

// A layout's fields at a place where the document reads them.
struct PlacedFields {
    std::span<const Field> fields;
    FieldPlace place;
};

// Every layout at every place the document reads it: the oscillator block at both of its own.
inline constexpr PlacedFields placed_fields[] = {
    {header_fields, FieldPlace::record},     {name_record_fields, FieldPlace::record},
    {drum_entry_fields, FieldPlace::record}, {program_record_fields, FieldPlace::record},
    {osc_block_fields, FieldPlace::osc1},    {osc_block_fields, FieldPlace::osc2},
};

// Answers whether two names of the model are the same.
consteval bool same_name(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// Answers whether two tables of parts decode a byte alike, part by part. Compared by what they
// hold, since two tables' addresses may not be compared while compiling a sanitized build.
consteval bool same_parts(std::span<const FieldPart> a, std::span<const FieldPart> b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); ++at) {
        const FieldPart& x = a[at];
        const FieldPart& y = b[at];
        if (!same_name(x.name, y.name) || x.kind != y.kind || x.mask != y.mask ||
            x.shift != y.shift || x.label != y.label)
            return false;
    }
    return true;
}

// What a labelled value's text depends on besides its number: two fields whose keys are equal
// write equal texts for equal numbers, and share one table of kept texts.
struct KeptKey {
    bool bits = false;
    LabelKind label = LabelKind::none;
    int octave = 0;                         // a note label's octave offset at the place
    bool osc2_form = false;                 // an output pair written as oscillator 2's
    std::span<const FieldPart> parts = {};  // a bit field's parts

    consteval bool operator==(const KeptKey& other) const
    {
        return bits == other.bits && label == other.label && octave == other.octave &&
               osc2_form == other.osc2_form && same_parts(parts, other.parts);
    }
};

// Answers whether the document writes the field's value with a label, as a kept text.
consteval bool is_labelled(const Field& field)
{
    return field.type == FieldType::bits ||
           (field.label != LabelKind::none && field.type != FieldType::text &&
            field.type != FieldType::raw && field.type != FieldType::block);
}

// Answers the key of a labelled field's text at a place.
consteval KeptKey kept_key(const Field& field, FieldPlace place)
{
    KeptKey key;
    key.bits = field.type == FieldType::bits;
    key.label = field.label;
    if (field.label == LabelKind::note) key.octave = field_octave(field, place);
    key.osc2_form = field.label == LabelKind::outputs && place == FieldPlace::osc2;
    key.parts = field.parts;
    return key;
}

// The distinct keys of the labelled fields of one kind (bit fields, or numbers), in the order
// of placed_fields.
struct KeptKeys {
    std::array<KeptKey, 64> key{};
    std::size_t count = 0;
};

// Gathers the distinct keys of the labelled fields, bit fields or numbers, while compiling.
consteval KeptKeys kept_keys(bool bits)
{
    KeptKeys keys;
    for (const PlacedFields& placed : placed_fields)
        for (const Field& field : placed.fields) {
            if (!is_labelled(field) || (field.type == FieldType::bits) != bits) continue;
            const KeptKey key = kept_key(field, placed.place);
            bool known = false;
            for (std::size_t at = 0; at < keys.count; ++at) known = known || keys.key[at] == key;
            if (!known) keys.key[keys.count++] = key;
        }
    return keys;
}

inline constexpr KeptKeys number_keys = kept_keys(false);
inline constexpr KeptKeys bits_keys = kept_keys(true);

// Answers the table of kept texts of a labelled field at a place.
consteval std::uint8_t kept_table(const Field& field, FieldPlace place)
{
    const KeptKeys& keys = field.type == FieldType::bits ? bits_keys : number_keys;
    const KeptKey key = kept_key(field, place);
    std::size_t at = 0;
    while (!(keys.key[at] == key)) ++at;
    return static_cast<std::uint8_t>(at);
}

// Lays down a key's text behind a comma, as a member's start; answers its length.
consteval std::uint8_t put_lead(char (&lead)[json_lead_size], const JsonKey& key)
{
    lead[0] = ',';
    for (std::size_t at = 0; at < key.length; ++at) lead[at + 1] = key.text[at];
    return static_cast<std::uint8_t>(key.length + 1);
}

// Answers how many characters a name of the model has.
consteval std::size_t name_length(const char* name)
{
    std::size_t length = 0;
    while (name[length] != '\0') ++length;
    return length;
}

// Makes the member of one field at a place while compiling.
consteval JsonMember make_member(const Field& field, FieldPlace place)
{
    static_assert(json_lead_size >= json_max_key + 4, "a comma, a key, its marks and the colon");
    JsonMember member;
    const std::size_t length = name_length(field.name);
    member.lead_length = put_lead(member.lead, JsonKey(field.name, length));
    const auto width = static_cast<std::size_t>(field.width);
    // Every value's room is counted from the lead's whole size, which its move lays down.
    std::size_t room = json_lead_size;
    if (is_labelled(field)) {
        const bool bits = field.type == FieldType::bits;
        member.kind = bits ? JsonValueKind::bits : JsonValueKind::labelled;
        member.kept = kept_table(field, place);
        room += bits ? json_bits_text_size : json_number_text_size;
    } else if (field.type == FieldType::text) {
        // The text's quotation marks and escaped bytes (one eight-byte move each, the last
        // reaching two characters past six a byte), then the raw key and the raw bytes.
        char raw_name[json_max_key + 1] = {};
        constexpr std::size_t suffix = sizeof raw_suffix - 1;
        for (std::size_t at = 0; at < length; ++at) raw_name[at] = field.name[at];
        for (std::size_t at = 0; at < suffix; ++at) raw_name[length + at] = raw_suffix[at];
        member.raw_lead_length = put_lead(member.raw_lead, JsonKey(raw_name, length + suffix));
        member.kind = JsonValueKind::text;
        room += 1 + json_escape_most * width + 2 + 1 + json_lead_size + 2 * width + 2;
    } else if (field.type == FieldType::raw) {
        member.kind = JsonValueKind::hex;
        room += 2 * width + 2;
    } else if (field.type == FieldType::block) {
        member.kind = JsonValueKind::block;
        room += 1;
    } else {
        room += json_int_room;
    }
    member.room = static_cast<std::uint16_t>(room);
    return member;
}

// Makes the members of a table of fields at a place while compiling, in the table's order.
template <std::size_t count>
consteval std::array<JsonMember, count> make_members(const Field (&table)[count], FieldPlace place)
{
    std::array<JsonMember, count> members{};
    for (std::size_t at = 0; at < count; ++at) members[at] = make_member(table[at], place);
    return members;
}

}  // namespace model_keys

// Answers the key of a member of the document's shape (format/document_shape.h) while compiling.
consteval JsonKey shape_key(const char* key) { return JsonKey(key, model_keys::name_length(key)); }

// The number of tables of kept texts of labelled numbers and of bit fields.
inline constexpr std::size_t json_number_tables = model_keys::number_keys.count;
inline constexpr std::size_t json_bits_tables = model_keys::bits_keys.count;

// The members of the fields of one of the model's five layouts at a place (osc1 or osc2 for
// the oscillator block, record for the others), in the layout's order, so that a field's member
// is at the field's place in layout.fields; null for a layout of none of them.
const JsonMember* json_members(const RecordLayout& layout, FieldPlace place);

}  // namespace pcgdump
