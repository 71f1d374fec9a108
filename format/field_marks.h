// Where each field of a record stands in the record's JSON text: what the document's writer
// notes while it writes a record for pcgdump -r, so that a record whose text differs from the
// written one in a few fields' values is read at those fields alone.
#pragma once

#include "format/field_model.h"

namespace pcgdump {

// The fields of the largest record: its own, and those of its two oscillator blocks.
inline constexpr int field_marks_max = 160;

// Answers how many fields the writer writes for a record of this layout: each of its own, and
// each of its blocks' in the block's place (a block holds no block).
consteval int marked_fields(const RecordLayout& layout)
{
    int count = 0;
    for (const Field& field : layout.fields)
        count += field.type == FieldType::block ? static_cast<int>(field.layout->fields.size()) : 1;
    return count;
}

static_assert(marked_fields(program_record_layout) <= field_marks_max &&
                  marked_fields(drum_entry_layout) <= field_marks_max &&
                  marked_fields(name_record_layout) <= field_marks_max,
              "a record has more fields than FieldMarks holds: widen field_marks_max");

// The fields of one record's text, in the order the writer wrote them, which is the layout's:
// where the quotation mark that opens each field's key stands.
struct FieldMarks {
    int count = 0;
    const char* begins[field_marks_max] = {};
};

// A field the writer wrote: its place (0 the record's own fields, 1 osc1's, 2 osc2's), its index
// in the layout of that place, and the field.
struct MarkedField {
    int place = 0;
    int index = 0;
    const Field* field = nullptr;
};

// Answers the field the writer writes `ordinal`th for a record of this layout.
inline MarkedField marked_field(const RecordLayout& layout, int ordinal)
{
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const Field& field = layout.fields[i];
        if (field.type != FieldType::block) {
            if (ordinal-- == 0) return {0, static_cast<int>(i), &field};
            continue;
        }
        const auto inner = static_cast<int>(field.layout->fields.size());
        if (ordinal < inner) {
            const int place = block_place(field) == FieldPlace::osc2 ? 2 : 1;
            return {place, ordinal, &field.layout->fields[static_cast<std::size_t>(ordinal)]};
        }
        ordinal -= inner;
    }
    return {};
}

}  // namespace pcgdump
