// What a JSON document gives for the fields of one record, gathered as the document is read,
// and the record's bytes made from it: its raw bytes first, then every field's value over them,
// on the field model's tables. A field given by its label alone is turned back into its value
// here, by asking the model's own label routines which value shows that label.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/field_model.h"

namespace pcgdump {

// The longest label a document may give; no label the model shows is longer.
inline constexpr std::size_t input_label_max = 40;

// The most parts a bit field has, the most fields a layout has, and the most bytes a text or
// raw field holds: the room of the buffers below, which every layout of the model fits.
inline constexpr int input_parts_max = 4;
inline constexpr int input_fields_max = 48;
inline constexpr int input_bytes_max = 16;

// Answers whether a layout, and the layouts of its blocks, fit the buffers of a record's input.
consteval bool fits_input(const RecordLayout& layout)
{
    if (static_cast<int>(layout.fields.size()) > input_fields_max) return false;
    for (const Field& field : layout.fields) {
        if (static_cast<int>(field.parts.size()) > input_parts_max) return false;
        if ((field.type == FieldType::text || field.type == FieldType::raw) &&
            field.width > input_bytes_max)
            return false;
        if (field.type == FieldType::block && !fits_input(*field.layout)) return false;
    }
    return true;
}

static_assert(input_fields_max <= 64, "a record's fields at a place are bits of one word");

static_assert(fits_input(header_layout) && fits_input(name_record_layout) &&
                  fits_input(drum_entry_layout) && fits_input(program_record_layout),
              "a field, a text or raw field's bytes or a bit field's parts beyond the room of "
              "FieldInput: widen input_fields_max, input_bytes_max or input_parts_max");

// One part of a bit field as the document gives it, its label already turned into its value.
struct PartInput {
    bool has_value = false;
    int value = 0;  // 0 or 1 for a flag, the code for a number, the sign character for a sign
};

// One field as the document gives it, a label already turned into its value. A field belongs
// to the record being read only when its stamp is the record's, so that a new record clears
// its fields by taking a new stamp instead of by writing them all.
struct FieldInput {
    std::uint32_t stamp = 0;
    bool has_value = false;
    std::int64_t value = 0;
    // A text field's text, or a raw field's bytes.
    bool has_bytes = false;
    int byte_count = 0;
    std::uint8_t bytes[input_bytes_max] = {};
    // A text field's bytes given under its name with "_raw".
    bool has_raw = false;
    std::uint8_t raw[input_bytes_max] = {};
    PartInput parts[input_parts_max];
};

// A record's fields at their places: the record's own, then the two oscillator blocks.
struct RecordInput {
    FieldInput fields[3][input_fields_max];
    std::uint64_t given[3] = {};  // at each place, a bit for each field that belongs to it
    std::uint32_t stamp = 1;
    bool has_raw = false;  // the record's raw bytes were given
    std::uint8_t raw[program_record_size] = {};
};

// Starts a new record: no field of the last one belongs to it.
void clear_record_input(RecordInput& input);

// Answers a field of the record being read, made empty when it belonged to an earlier one.
FieldInput& field_of(RecordInput& input, int place, int index);

// Answers the value whose label, at this place, is `label` (in any case, blanks at its ends
// aside), or -1 when
// no value shows it, or -2 when it is a fallback label that several values show. A bit field's
// value is its whole byte.
std::int64_t value_of_label(const Field& field, FieldPlace place, const char* label);

// Answers whether the value shows this label at this place (in any case, blanks at its ends
// aside).
bool label_matches(const Field& field, FieldPlace place, std::int64_t value, const char* label);

// Answers a part's value for a label, -1 when none shows it, -2 for a fallback label.
int part_value_of_label(const FieldPart& part, const char* label);

// Answers whether the part's value shows this label.
bool part_label_matches(const FieldPart& part, int value, const char* label);

// Makes the record's bytes from what was given: the raw bytes (zeros where none were given),
// then each field. Answers nullptr, or the field whose parts disagree with its value and with
// the raw byte both, which the caller reports; `part` is then that part's index.
const Field* compose_record(const RecordLayout& layout, const RecordInput& input,
                            std::uint8_t* record, int* part);

}  // namespace pcgdump
