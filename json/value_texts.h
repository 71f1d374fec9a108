// The values the JSON document writes with a label: a labelled number, {"value":N,"label":"..."},
// and a bit field, its byte with its label and its parts. Each text is a function of the field's
// number alone (at its place), so the text of every number below json_kept_values is made on its
// first use and kept for the run, in tables of a fixed size (no heap, the same memory whatever
// the file); the document then writes most such values as one move of a kept text, instead of
// calls of the label routines and an escape of every label's characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "format/record_walk.h"
#include "json/model_keys.h"
#include "output/out_format.h"

namespace pcgdump {

// The numbers whose texts are kept: those of a byte.
inline constexpr std::int32_t json_kept_values = 256;

// The length of a kept text not made yet, and of one too long to keep.
inline constexpr std::uint8_t json_text_unmade = 0;
inline constexpr std::uint8_t json_text_unkept = 255;

// A kept text: its characters, and in its last byte their count.
template <std::size_t size>
struct JsonKeptText {
    char text[size - 1];
    std::uint8_t length;
};

using JsonNumberText = JsonKeptText<json_number_text_size>;
using JsonBitsText = JsonKeptText<json_bits_text_size>;

// The kept texts of every number below json_kept_values, for each table.
extern JsonNumberText json_number_texts[json_number_tables][json_kept_values];
extern JsonBitsText json_bits_texts[json_bits_tables][json_kept_values];

// Lays a value's kept text down at `at`, which has room for the whole kept text, and answers the
// end; answers null for a number outside the table or a text not made or not kept, which
// json_write_labelled writes.
template <class Text>
OUT_INLINE char* json_put_kept(char* at, const Text (&table)[json_kept_values], std::int32_t value)
{
    if (static_cast<std::uint32_t>(value) >= static_cast<std::uint32_t>(json_kept_values))
        return nullptr;
    const Text& kept = table[value];
    if (kept.length == json_text_unmade || kept.length == json_text_unkept) return nullptr;
    std::memcpy(at, &kept, sizeof kept);
    return at + kept.length;
}

// Writes the value of a labelled number (kind labelled) or of a bit field (kind bits) through
// the output layer, with its text kept in this table: made and kept on its number's first use,
// or made and written without keeping it for a number outside the tables or a text too long to
// keep.
void json_write_labelled(const FieldView& view, JsonValueKind kind, std::uint8_t table);

}  // namespace pcgdump
