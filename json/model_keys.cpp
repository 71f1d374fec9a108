/*
 * Builds the JSON member tables at compile time and picks one at run time by the address of a
 * layout's field table.
 */
#include "json/model_keys.h"

namespace pcgdump {

namespace {

using model_keys::make_members;

constexpr auto program_record_members = make_members(program_record_fields, FieldPlace::record);
// The oscillator block needs a table per place: the keys are equal, but a note's octave or an
// output pair's form can select different kept texts.
constexpr auto osc1_members = make_members(osc_block_fields, FieldPlace::osc1);
constexpr auto osc2_members = make_members(osc_block_fields, FieldPlace::osc2);
constexpr auto drum_entry_members = make_members(drum_entry_fields, FieldPlace::record);
constexpr auto name_record_members = make_members(name_record_fields, FieldPlace::record);
constexpr auto header_members = make_members(header_fields, FieldPlace::record);

}  // namespace

const JsonMember* json_members(const RecordLayout& layout, FieldPlace place)
{
    // Identity, not content, decides: a copy of a field table, or a span starting past its first
    // field, matches nothing.
    const Field* const fields = layout.fields.data();
    if (fields == program_record_fields) return program_record_members.data();
    if (fields == osc_block_fields)
        return place == FieldPlace::osc2 ? osc2_members.data() : osc1_members.data();
    if (fields == drum_entry_fields) return drum_entry_members.data();
    if (fields == name_record_fields) return name_record_members.data();
    if (fields == header_fields) return header_members.data();
    return nullptr;
}

}  // namespace pcgdump
