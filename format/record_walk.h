// The one walk of a record over the field model: every field in offset order, each oscillator
// block's fields in its place, and the bytes no field interprets where they lie. Every form that
// shows a record field by field (the JSON document, the page, the comparison, the catalogue) is
// a visitor of it, so that none keeps a loop over the model of its own.
//
// A visitor is any object with these calls; RecordVisitor gives the ones a form leaves alone.
// The walk is a template, so each form's calls are inlined into it: no virtual call and no heap.
//
//   void field(const FieldView& field)                 a field other than a block (raw ones too)
//   bool begin_block(const FieldView& block)           an oscillator block; false passes it over
//   void end_block(const FieldView& block)             after a block's fields
//   void gap(const Field* block, const std::uint8_t* base, ByteRange bytes)
//                                                      bytes no field interprets, from base
//
// The paired walk makes the same calls with two views, the first copy's and the second's (and
// a gap with both bases), over the first `length` bytes that both copies hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "format/field_model.h"

namespace pcgdump {

// One field of one copy of a record, as the walk hands it on; what it reads is read when asked,
// through the calls below.
struct FieldView {
    const Field& field;
    const Field* block;        // the oscillator block that holds the field, or null
    const std::uint8_t* base;  // the first byte of the record, or of the block
    FieldPlace place;          // where the field's labels and octaves are read
};

// Answers the field's number, as field_value reads it.
inline std::int32_t view_value(const FieldView& view) { return field_value(view.field, view.base); }

// Answers the label the report shows for the value, or nullptr where it shows none.
inline const char* view_label(const FieldView& view)
{
    return field_label(view.field, view.base, view.place);
}

// Answers the field's first byte.
inline const std::uint8_t* view_bytes(const FieldView& view)
{
    return view.base + view.field.offset;
}

// Answers the field's offset from the record's first byte.
inline int view_offset(const FieldView& view)
{
    return (view.block != nullptr ? view.block->offset : 0) + view.field.offset;
}

// Answers the value of one part of a bit field, decoded from the field's byte: 0 or 1 for a
// flag, the code for a number, the sign character for a sign.
inline int view_part_value(const FieldView& view, const FieldPart& part)
{
    return part_value(part, *view_bytes(view));
}

// Answers the label of one part of a bit field, or nullptr for a part without one.
inline const char* view_part_label(const FieldView& view, const FieldPart& part)
{
    return part_label(part, *view_bytes(view));
}

// Writes the value as the report writes a number of this type; answers its length.
inline std::size_t view_number_text(const FieldView& view, char* to, std::size_t room)
{
    return field_number_text(view.field, view_value(view), to, room);
}

// The calls a visitor need not make its own: each does nothing, and a block is walked.
struct RecordVisitor {
    static void field(const FieldView& /*field*/) {}
    static bool begin_block(const FieldView& /*block*/) { return true; }
    static void end_block(const FieldView& /*block*/) {}
    static void gap(const Field* /*block*/, const std::uint8_t* /*base*/, ByteRange /*bytes*/) {}
};

// Answers the raw field of a layout that holds the byte at this offset, or the block for a byte
// of a block that no raw field holds, or null: what a byte no field interprets belongs to.
inline const Field* byte_container(const RecordLayout& layout, const Field* block, int offset)
{
    for (const Field& f : layout.fields)
        if (f.type == FieldType::raw && offset >= f.offset && offset < f.offset + f.width)
            return &f;
    return block;
}

namespace record_walk {

// Answers the place of a layout's fields: the block's, or the record's.
inline FieldPlace layout_place(const Field* block)
{
    return block != nullptr ? block_place(*block) : FieldPlace::record;
}

// Walks one layout, the record's own (with_blocks) or a block's, at base; a block's offsets are
// its own. Blocks hold no blocks, so a block's walk is the other instance, never this one.
template <bool with_blocks, class Visitor>
void walk_layout(const RecordLayout& layout, const Field* block, const std::uint8_t* base,
                 Visitor& visitor)
{
    const FieldPlace place = layout_place(block);
    std::size_t range = 0;
    const auto gaps_before = [&](int end) {
        for (; range < layout.uninterpreted.size() && layout.uninterpreted[range].offset < end;
             ++range)
            visitor.gap(block, base, layout.uninterpreted[range]);
    };
    for (const Field& f : layout.fields) {
        gaps_before(f.offset);
        const FieldView field{f, block, base, place};
        if (f.type != FieldType::block) {
            visitor.field(field);
            continue;
        }
        if constexpr (with_blocks) {
            if (!visitor.begin_block(field)) continue;
            walk_layout<false>(*f.layout, &f, base + f.offset, visitor);
            visitor.end_block(field);
        }
    }
    gaps_before(layout.size);
}

// Walks one layout of two copies over their first limit bytes from the record's start, base
// the offset of the layout's first byte in the record: fields that reach past limit are passed
// over, gaps cut short at it.
template <bool with_blocks, class Visitor>
void walk_pair(const RecordLayout& layout, const Field* block, const std::uint8_t* a,
               const std::uint8_t* b, int base, int limit, Visitor& visitor)
{
    const FieldPlace place = layout_place(block);
    std::size_t range = 0;
    const auto gaps_before = [&](int end) {
        for (; range < layout.uninterpreted.size() && layout.uninterpreted[range].offset < end;
             ++range) {
            ByteRange bytes = layout.uninterpreted[range];
            if (base + bytes.offset >= limit) continue;
            if (base + bytes.offset + bytes.width > limit)
                bytes.width = limit - base - bytes.offset;
            visitor.gap(block, a, b, bytes);
        }
    };
    for (const Field& f : layout.fields) {
        gaps_before(f.offset);
        const FieldView field_a{f, block, a, place};
        const FieldView field_b{f, block, b, place};
        if (f.type != FieldType::block) {
            if (base + f.offset + f.width <= limit) visitor.field(field_a, field_b);
            continue;
        }
        if constexpr (with_blocks) {
            if (base + f.offset >= limit || !visitor.begin_block(field_a, field_b)) continue;
            walk_pair<false>(*f.layout, &f, a + f.offset, b + f.offset, base + f.offset, limit,
                             visitor);
            visitor.end_block(field_a, field_b);
        }
    }
    gaps_before(layout.size);
}

}  // namespace record_walk

// Hands the visitor every field of a record of this layout in offset order, each block's fields
// between begin_block and end_block, and the bytes no field interprets where they lie: a gap
// comes after a raw field that begins where it does. A gap's offsets count from base: the
// record's first byte, or the block's (block null for the record's own gaps).
template <class Visitor>
void walk_record(const RecordLayout& layout, const std::uint8_t* bytes, Visitor& visitor)
{
    record_walk::walk_layout<true>(layout, nullptr, bytes, visitor);
}

// Walks the fields and gaps of one oscillator block of a record, at the block's place, as
// walk_record walks them between the block's begin_block and end_block.
template <class Visitor>
void walk_block(const Field& block, const std::uint8_t* record, Visitor& visitor)
{
    record_walk::walk_layout<false>(*block.layout, &block, record + block.offset, visitor);
}

// Walks two copies of a record side by side, as walk_record walks one, over the first length
// bytes of both (the whole record for -1 or more than its size): a field that reaches past them
// is passed over and a gap is cut short at them, for a record that a section ending early holds
// in part.
template <class Visitor>
void walk_record_pair(const RecordLayout& layout, const std::uint8_t* a, const std::uint8_t* b,
                      Visitor& visitor, int length = -1)
{
    const int limit = length >= 0 && length < layout.size ? length : layout.size;
    record_walk::walk_pair<true>(layout, nullptr, a, b, 0, limit, visitor);
}

}  // namespace pcgdump
