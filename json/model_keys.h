// The members of the format model's fields in the JSON document, made while compiling from the
// model's names: for every field of every layout, the text a member starts with (the comma, the
// quoted key and the colon) and how its value is written, in the layout's order, so that the
// document finds a field's text by its place in the layout and lays it down in one move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_model.h"

namespace pcgdump {

// How the document writes a field's value.
enum class JsonValueKind : std::uint8_t {
    number,   // the bare number
    labelled, // the number with its label, or a bit field with its parts
    text,     // the text, then its raw bytes under the key with "_raw"
    hex,      // the bytes in hexadecimal
    block,    // an oscillator block: an object of its own fields
};

// The room of a member's start: a comma, a key of json_max_key characters in its quotation
// marks, the colon, and the NULs behind them that a fixed-size move lays down too.
inline constexpr std::size_t json_lead_size = 40;

// One field's member as the document writes it.
struct JsonMember {
    char lead[json_lead_size] = {};      // ,"key": and NULs behind it, which the value covers
    std::uint8_t lead_length = 0;        // of the comma, the quoted key and the colon
    JsonValueKind kind = JsonValueKind::number;
    char raw_lead[json_lead_size] = {};  // a text's ,"key_raw": and NULs behind it
    std::uint8_t raw_lead_length = 0;
    std::uint16_t room = 0;  // the most the member lays down, NULs behind its texts included
};

// The members of the fields of one of the model's five layouts, in the layout's order, so that a
// field's member is at the field's place in layout.fields; null for a layout of none of them.
const JsonMember* json_members(const RecordLayout& layout);

// Writes a bit field's part's name as a member's key, as json_key does.
void json_part_key(const FieldPart& part);

}  // namespace pcgdump
