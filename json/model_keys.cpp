#include "json/model_keys.h"

#include <array>
#include <cstddef>
#include <functional>
#include <span>

#include "json/json_writer.h"

namespace pcgdump {

namespace {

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

// Makes the member of one field while compiling.
consteval JsonMember make_member(const Field& field)
{
    static_assert(json_lead_size >= json_max_key + 4, "a comma, a key, its marks and the colon");
    JsonMember member;
    const std::size_t length = name_length(field.name);
    member.lead_length = put_lead(member.lead, JsonKey(field.name, length));
    const auto width = static_cast<std::size_t>(field.width);
    // Every value's room is counted from the lead's whole size, which its move lays down.
    std::size_t room = json_lead_size;
    switch (field.type) {
    case FieldType::text: {
        // The text's quotation marks and escaped bytes (one eight-byte move each, the last
        // reaching two characters past six a byte), then the raw key and the raw bytes.
        char raw_name[json_max_key + 1] = {};
        const char suffix[] = "_raw";
        for (std::size_t at = 0; at < length; ++at) raw_name[at] = field.name[at];
        for (std::size_t at = 0; at < 4; ++at) raw_name[length + at] = suffix[at];
        member.raw_lead_length = put_lead(member.raw_lead, JsonKey(raw_name, length + 4));
        member.kind = JsonValueKind::text;
        room += 1 + json_escape_most * width + 2 + 1 + json_lead_size + 2 * width + 2;
        break;
    }
    case FieldType::raw:
        member.kind = JsonValueKind::hex;
        room += 2 * width + 2;
        break;
    case FieldType::block:
        member.kind = JsonValueKind::block;
        room += 1;
        break;
    case FieldType::bits: member.kind = JsonValueKind::labelled; break;
    default:
        member.kind =
            field.label == LabelKind::none ? JsonValueKind::number : JsonValueKind::labelled;
        // A sign and the twenty digits of the largest magnitude.
        room += 21;
        break;
    }
    member.room = static_cast<std::uint16_t>(room);
    return member;
}

// Makes the members of a table of fields while compiling, in the table's order.
template <std::size_t count>
consteval std::array<JsonMember, count> make_members(const Field (&table)[count])
{
    std::array<JsonMember, count> members{};
    for (std::size_t at = 0; at < count; ++at) members[at] = make_member(table[at]);
    return members;
}

constexpr auto program_record_members = make_members(program_record_fields);
constexpr auto osc_block_members = make_members(osc_block_fields);
constexpr auto drum_entry_members = make_members(drum_entry_fields);
constexpr auto name_record_members = make_members(name_record_fields);
constexpr auto header_members = make_members(header_fields);

// A table of parts and its keys.
template <std::size_t count>
struct PartKeys {
    std::span<const FieldPart> parts;
    std::array<JsonKey, count> key;
};

// Makes the keys of a table of parts while compiling.
template <std::size_t count>
consteval PartKeys<count> make_part_keys(const FieldPart (&table)[count])
{
    PartKeys<count> keys{table, {}};
    for (std::size_t at = 0; at < count; ++at)
        keys.key[at] = JsonKey(table[at].name, name_length(table[at].name));
    return keys;
}

constexpr auto voice_flags_keys = make_part_keys(voice_flags_parts);
constexpr auto mg_flags_keys = make_part_keys(mg_flags_parts);
constexpr auto fx_switches_keys = make_part_keys(fx_switches_parts);
constexpr auto kbd_track_modes_keys = make_part_keys(kbd_track_modes_parts);
constexpr auto time_signs_keys = make_part_keys(time_signs_parts);
constexpr auto cd_pair_keys = make_part_keys(cd_pair_parts);
constexpr auto outputs_keys = make_part_keys(outputs_parts);

// Answers the key made for a part, or null for a part of no table above.
template <std::size_t count>
const JsonKey* key_in(const FieldPart& part, const PartKeys<count>& keys)
{
    // The parts of different tables are told apart by address, which std::less orders.
    const std::less<const FieldPart*> before;
    const FieldPart* const first = keys.parts.data();
    if (before(&part, first) || !before(&part, first + keys.parts.size())) return nullptr;
    return &keys.key[static_cast<std::size_t>(&part - first)];
}

}  // namespace

const JsonMember* json_members(const RecordLayout& layout)
{
    const Field* const fields = layout.fields.data();
    if (fields == program_record_fields) return program_record_members.data();
    if (fields == osc_block_fields) return osc_block_members.data();
    if (fields == drum_entry_fields) return drum_entry_members.data();
    if (fields == name_record_fields) return name_record_members.data();
    if (fields == header_fields) return header_members.data();
    return nullptr;
}

void json_part_key(const FieldPart& part)
{
    const JsonKey* key = key_in(part, time_signs_keys);
    if (key == nullptr) key = key_in(part, mg_flags_keys);
    if (key == nullptr) key = key_in(part, voice_flags_keys);
    if (key == nullptr) key = key_in(part, fx_switches_keys);
    if (key == nullptr) key = key_in(part, kbd_track_modes_keys);
    if (key == nullptr) key = key_in(part, outputs_keys);
    if (key == nullptr) key = key_in(part, cd_pair_keys);
    if (key != nullptr)
        json_key(*key);
    else
        json_name_key(part.name);
}

}  // namespace pcgdump
