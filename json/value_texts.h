// The values the JSON document writes with a label: a labelled number, {"value":N,"label":"..."},
// and a bit field, its byte with its label and its parts. Each text is a function of the field's
// number alone (at its place), so the text of every number of a byte is kept for the run
// (output/kept_text.h); the document then writes most such values as one move of a kept text,
// instead of calls of the label routines and an escape of every label's characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/record_walk.h"
#include "json/model_keys.h"
#include "output/kept_text.h"
#include "output/out_format.h"

namespace pcgdump {

using JsonNumberText = KeptText<json_number_text_size>;
using JsonBitsText = KeptText<json_bits_text_size>;

// The kept texts of every number of a byte, for each table.
extern JsonNumberText json_number_texts[json_number_tables][kept_codes];
extern JsonBitsText json_bits_texts[json_bits_tables][kept_codes];

// Lays a value's kept text down at `at`, which has room for the whole kept text, and answers the
// end; answers null for a number outside the table or a text not made or not kept, which
// json_write_labelled writes.
template <class Text>
OUT_INLINE char* json_put_kept(char* at, const Text (&table)[kept_codes], std::int32_t value)
{
    if (static_cast<std::uint32_t>(value) >= static_cast<std::uint32_t>(kept_codes)) return nullptr;
    const Text& kept = table[value];
    if (!is_kept(kept)) return nullptr;
    std::memcpy(at, &kept, sizeof kept);
    return at + kept_length(kept);
}

// Writes the value of a labelled number (kind labelled) or of a bit field (kind bits) through
// the output layer, with its text kept in this table: made and kept on its number's first use,
// or made and written without keeping it for a number outside the tables or a text too long to
// keep.
void json_write_labelled(const FieldView& view, JsonValueKind kind, std::uint8_t table);

}  // namespace pcgdump
