#include "diff/compare_records.h"

#include <cstring>

namespace pcgdump {

namespace {

// Answers the bits of the byte that a part reads, in place.
std::uint8_t part_bits(const FieldPart& part)
{
    if (part.kind == PartKind::number) return static_cast<std::uint8_t>(part.mask << part.shift);
    return part.mask;
}

// Answers the raw field that holds the byte at this offset of the layout, or the block itself
// for a byte of a block that no raw field holds, or null.
const Field* byte_container(const RecordLayout& layout, const Field* block, int offset)
{
    for (const Field& f : layout.fields)
        if (f.type == FieldType::raw && offset >= f.offset && offset < f.offset + f.width)
            return &f;
    return block;
}

// Hands on a bits field: the parts whose values differ, then the whole byte when the bits that
// changed are not all bits of those parts (a flag whose other bit changed, an unnamed bit).
// A bits field that the report labels as a whole, such as an output pair, is one change.
void compare_bits(const ChangeSite& site, const Field* block, const Field& f,
                  const ChangePrinter& printer)
{
    const std::uint8_t was = field_base(site.old_record, block)[f.offset];
    const std::uint8_t now = field_base(site.new_record, block)[f.offset];
    if (was == now) return;
    if (f.label != LabelKind::none || f.parts.empty()) {
        printer.field(site, block, f);
        return;
    }
    std::uint8_t shown = 0;
    for (const FieldPart& part : f.parts) {
        if (part_value(part, was) == part_value(part, now)) continue;
        printer.part(site, block, f, part);
        shown = static_cast<std::uint8_t>(shown | part_bits(part));
    }
    if (((was ^ now) & ~shown) != 0) printer.field(site, block, f);
}

// Hands on the differing bytes of the layout's uninterpreted ranges that begin before `end`,
// from range `next` on, and answers the first range not yet handed on.
std::size_t compare_bytes_before(const RecordLayout& layout, const Field* block,
                                 const ChangeSite& site, const ChangePrinter& printer,
                                 std::size_t next, int end, int limit)
{
    const std::uint8_t* was = field_base(site.old_record, block);
    const std::uint8_t* now = field_base(site.new_record, block);
    const int base = block != nullptr ? block->offset : 0;
    for (; next < layout.uninterpreted.size() && layout.uninterpreted[next].offset < end; ++next) {
        const ByteRange& range = layout.uninterpreted[next];
        for (int at = range.offset; at < range.offset + range.width && base + at < limit; ++at)
            if (was[at] != now[at])
                printer.byte(site, base + at, byte_container(layout, block, at));
    }
    return next;
}

// Compares one field that is not a block: a text by its bytes, a bits field by its parts, any
// other by its value. A field that reaches past limit, the record's bytes both files hold, is
// not compared.
void compare_field(const ChangeSite& site, const Field* block, const Field& f,
                   const ChangePrinter& printer, int limit)
{
    const int base = block != nullptr ? block->offset : 0;
    if (base + f.offset + f.width > limit) return;
    const std::uint8_t* was = field_base(site.old_record, block);
    const std::uint8_t* now = field_base(site.new_record, block);
    switch (f.type) {
    // A raw field's bytes are among the uninterpreted ranges; a block's fields have a walk of
    // their own.
    case FieldType::raw:
    case FieldType::block: break;
    case FieldType::bits: compare_bits(site, block, f, printer); break;
    case FieldType::text:
        if (std::memcmp(was + f.offset, now + f.offset, static_cast<std::size_t>(f.width)) != 0)
            printer.field(site, block, f);
        break;
    default:
        if (field_value(f, was) != field_value(f, now)) printer.field(site, block, f);
        break;
    }
}

// Compares an oscillator block's fields and bytes in offset order, the block as their container.
void compare_block(const ChangeSite& site, const Field& block, const ChangePrinter& printer,
                   int limit)
{
    if (block.offset >= limit) return;
    const int held = limit - block.offset < block.width ? limit - block.offset : block.width;
    const auto width = static_cast<std::size_t>(held);
    if (std::memcmp(site.old_record + block.offset, site.new_record + block.offset, width) == 0)
        return;
    const RecordLayout& layout = *block.layout;
    std::size_t range = 0;
    for (const Field& f : layout.fields) {
        range = compare_bytes_before(layout, &block, site, printer, range, f.offset, limit);
        compare_field(site, &block, f, printer, limit);
    }
    (void)compare_bytes_before(layout, &block, site, printer, range, layout.size, limit);
}

}  // namespace

bool compare_record(const RecordLayout& layout, const ChangeSite& site,
                    const ChangePrinter& printer, int length)
{
    const int limit = length >= 0 && length < layout.size ? length : layout.size;
    if (std::memcmp(site.old_record, site.new_record, static_cast<std::size_t>(limit)) == 0)
        return false;
    // The record's fields and bytes in offset order, each block's in its place.
    std::size_t range = 0;
    for (const Field& f : layout.fields) {
        range = compare_bytes_before(layout, nullptr, site, printer, range, f.offset, limit);
        if (f.type == FieldType::block)
            compare_block(site, f, printer, limit);
        else
            compare_field(site, nullptr, f, printer, limit);
    }
    (void)compare_bytes_before(layout, nullptr, site, printer, range, layout.size, limit);
    return true;
}

}  // namespace pcgdump
