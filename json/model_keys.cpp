#include "json/model_keys.h"

#include <cstddef>
#include <functional>
#include <span>

#include "json/json_writer.h"

namespace pcgdump {

namespace {

// The keys of one table of the model, in the table's order.
template <std::size_t count>
struct ModelKeys {
    JsonKey key[count];
};

// Makes the keys of a table of fields or parts while compiling.
template <class Entry, std::size_t count>
consteval ModelKeys<count> make_keys(const Entry (&table)[count])
{
    ModelKeys<count> keys{};
    for (std::size_t at = 0; at < count; ++at) {
        std::size_t length = 0;
        while (table[at].name[length] != '\0') ++length;
        keys.key[at] = JsonKey(table[at].name, length);
    }
    return keys;
}

constexpr auto program_record_keys = make_keys(program_record_fields);
constexpr auto osc_block_keys = make_keys(osc_block_fields);
constexpr auto drum_entry_keys = make_keys(drum_entry_fields);
constexpr auto name_record_keys = make_keys(name_record_fields);
constexpr auto header_keys = make_keys(header_fields);

constexpr auto voice_flags_keys = make_keys(voice_flags_parts);
constexpr auto mg_flags_keys = make_keys(mg_flags_parts);
constexpr auto fx_switches_keys = make_keys(fx_switches_parts);
constexpr auto kbd_track_modes_keys = make_keys(kbd_track_modes_parts);
constexpr auto time_signs_keys = make_keys(time_signs_parts);
constexpr auto cd_pair_keys = make_keys(cd_pair_parts);
constexpr auto outputs_keys = make_keys(outputs_parts);

// A table of the model and its keys.
template <class Entry>
struct KeyedTable {
    std::span<const Entry> entries;
    const JsonKey* keys;
};

// The tables of fields, the most written first.
constexpr KeyedTable<Field> field_tables[] = {
    {program_record_fields, program_record_keys.key},
    {osc_block_fields, osc_block_keys.key},
    {drum_entry_fields, drum_entry_keys.key},
    {name_record_fields, name_record_keys.key},
    {header_fields, header_keys.key},
};

// The tables of parts.
constexpr KeyedTable<FieldPart> part_tables[] = {
    {time_signs_parts, time_signs_keys.key},
    {mg_flags_parts, mg_flags_keys.key},
    {voice_flags_parts, voice_flags_keys.key},
    {fx_switches_parts, fx_switches_keys.key},
    {kbd_track_modes_parts, kbd_track_modes_keys.key},
    {outputs_parts, outputs_keys.key},
    {cd_pair_parts, cd_pair_keys.key},
};

// Answers the key made for an entry of one of the tables, or null for an entry of none.
template <class Entry, std::size_t count>
const JsonKey* key_of(const Entry& entry, const KeyedTable<Entry> (&tables)[count])
{
    // The entries of different tables are told apart by address, which std::less orders.
    const std::less<const Entry*> before;
    for (const KeyedTable<Entry>& table : tables) {
        const Entry* const first = table.entries.data();
        if (!before(&entry, first) && before(&entry, first + table.entries.size()))
            return table.keys + (&entry - first);
    }
    return nullptr;
}

}  // namespace

void json_field_key(const Field& field, bool new_line)
{
    const JsonKey* const key = key_of(field, field_tables);
    if (key != nullptr)
        json_key(*key, new_line);
    else
        json_name_key(field.name, new_line);
}

void json_part_key(const FieldPart& part)
{
    const JsonKey* const key = key_of(part, part_tables);
    if (key != nullptr)
        json_key(*key);
    else
        json_name_key(part.name);
}

}  // namespace pcgdump
