// The catalogue's columns of a record: one per field and decoded part of the field model,
// named as the JSON document names them, with a "_label" column beside each that has a label.
// The same walk names the columns when the schema is made and gives their values when a row
// is written, so that the two cannot disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/field_model.h"
#include "format/record_walk.h"

namespace pcgdump {

// How a column's value is kept.
enum class ColumnType : std::uint8_t {
    integer,
    text,  // 8-bit characters from the file or a label, each byte one code point
    blob,  // bytes as they are
};

// A column's name in pieces, joined with "_" where two meet: the block ("osc1"), the field
// ("vdf_kbd_time_signs"), the part ("at") and the suffix ("label", "raw"); each may be empty.
struct ColumnName {
    const char* block;
    const char* field;
    const char* part;
    const char* suffix;
};

// One column of a record's row, with its value in this record.
struct Column {
    ColumnName name;
    ColumnType type;
    std::int64_t number;        // an integer's value
    const std::uint8_t* bytes;  // a text's or blob's bytes
    std::size_t size;           // how many
    const Field* field;         // the field it shows
    const FieldPart* part;      // and the part, or null
    bool label;                 // a label's text, not a value
    bool none;                  // NULL in this record
};

// Calls visit(column) for every column of a record of this layout, in the layout's
// order: a field's value, then its label, then each part's value and label; a text as its
// characters up to the first NUL and its bytes under the name with "_raw"; a block's fields
// behind the block's name; after a drum's stored sound number, the sound as the report shows
// it, under "sound", NULL for none. A label is its words, without the blanks the report pads
// it with. The labels are valid until visit returns.
template <class Visit>
void visit_columns(const RecordLayout& layout, const std::uint8_t* record, const Visit& visit);

// Writes a column's name, its pieces joined with "_", at `to`, which has room for `room`
// bytes with the NUL; answers the whole name's length, room or more when it did not fit.
std::size_t column_name(char* to, std::size_t room, const ColumnName& name);

// ---- The walk ---------------------------------------------------------------------------------

namespace column_walk {

// Hands over a column of a number.
template <class Visit>
void number(const Visit& visit, ColumnName name, std::int64_t value, const Field& f,
            const FieldPart* part)
{
    visit(Column{name, ColumnType::integer, value, nullptr, 0, &f, part, false, false});
}

// Hands over a column of a NUL-terminated text, a label or a sign, as a word, without the
// report's padding (label_word), as the JSON document writes it; none is an empty text.
template <class Visit>
void text(const Visit& visit, ColumnName name, const char* characters, const Field& f,
          const FieldPart* part, bool is_label)
{
    const std::string_view word = label_word(characters != nullptr ? characters : "");
    // NOLINTNEXTLINE(*-reinterpret-cast): the characters are read as the bytes they are
    const auto* const bytes = reinterpret_cast<const std::uint8_t*>(word.data());
    visit(Column{name, ColumnType::text, 0, bytes, word.size(), &f, part, is_label, false});
}

// Hands over the label column beside a number.
template <class Visit>
void label(const Visit& visit, ColumnName name, const char* characters, const Field& f,
           const FieldPart* part)
{
    name.suffix = "label";
    text(visit, name, characters, f, part, true);
}

// Hands over the columns of one field other than a block, as the walk hands it on, behind the
// name of the block that holds it.
template <class Visit>
void field(const Visit& visit, const char* block, const FieldView& view)
{
    const Field& f = view.field;
    const ColumnName name{block, f.name, "", ""};
    const std::uint8_t* const at = view_bytes(view);
    switch (f.type) {
    case FieldType::text:
        visit(Column{name, ColumnType::text, 0, at,
                     static_cast<std::size_t>(text_length(f, view.base)), &f, nullptr, false,
                     false});
        visit(Column{ColumnName{block, f.name, "", "raw"}, ColumnType::blob, 0, at,
                     static_cast<std::size_t>(f.width), &f, nullptr, false, false});
        return;
    case FieldType::raw:
        visit(Column{name, ColumnType::blob, 0, at, static_cast<std::size_t>(f.width), &f, nullptr,
                     false, false});
        return;
    default: break;
    }
    const std::int64_t value = view_value(view);
    number(visit, name, value, f, nullptr);
    if (f.label != LabelKind::none) label(visit, name, view_label(view), f, nullptr);
    if (f.label == LabelKind::drum_sound)
        visit(Column{ColumnName{block, "sound", "", ""}, ColumnType::integer, value - 1, nullptr, 0,
                     &f, nullptr, false, value == 0});
    for (const FieldPart& part : f.parts) {
        const ColumnName part_name{block, f.name, part.name, ""};
        if (part.kind == PartKind::sign) {
            text(visit, part_name, view_part_label(view, part), f, &part, false);
            continue;
        }
        number(visit, part_name, view_part_value(view, part), f, &part);
        if (part.label != LabelKind::none)
            label(visit, part_name, view_part_label(view, part), f, &part);
    }
}

// Hands each field the walk of the record meets on as its columns, a block's fields behind the
// block's name.
template <class Visit>
class ColumnVisitor : public RecordVisitor {
public:
    explicit ColumnVisitor(const Visit& to) : visit(to) {}

    void field(const FieldView& view) const
    {
        column_walk::field(visit, view.block != nullptr ? view.block->name : "", view);
    }

private:
    const Visit& visit;
};

}  // namespace column_walk

template <class Visit>
void visit_columns(const RecordLayout& layout, const std::uint8_t* record, const Visit& visit)
{
    column_walk::ColumnVisitor<Visit> columns(visit);
    walk_record(layout, record, columns);
}

}  // namespace pcgdump
