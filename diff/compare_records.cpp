#include "diff/compare_records.h"

#include <cstring>

#include "format/record_walk.h"

namespace pcgdump {

namespace {

// Answers the bits of the byte that a part reads, in place.
std::uint8_t part_bits(const FieldPart& part)
{
    if (part.kind == PartKind::number) return static_cast<std::uint8_t>(part.mask << part.shift);
    return part.mask;
}

// Hands the printer each difference of the two copies of a record as the paired walk meets it.
class RecordComparison {
public:
    RecordComparison(const ChangeSite& at, const ChangePrinter& to, const RecordLayout& layout,
                     int held)
        : site(at), printer(to), record_layout(layout), limit(held)
    {
    }

    // Hands on a bits field: the parts whose values differ, then the whole byte when the bits
    // that changed are not all bits of those parts (a flag whose other bit changed, an unnamed
    // bit). A bits field that the report labels as a whole, such as an output pair, is one
    // change.
    void bits(const FieldView& was, const FieldView& now) const
    {
        const Field& f = was.field;
        const std::uint8_t old_byte = *view_bytes(was);
        const std::uint8_t new_byte = *view_bytes(now);
        if (old_byte == new_byte) return;
        if (f.label != LabelKind::none || f.parts.empty()) {
            printer.field(site, was.block, f);
            return;
        }
        std::uint8_t shown = 0;
        for (const FieldPart& part : f.parts) {
            if (view_part_value(was, part) == view_part_value(now, part)) continue;
            printer.part(site, was, now, part);
            shown = static_cast<std::uint8_t>(shown | part_bits(part));
        }
        if (((old_byte ^ new_byte) & ~shown) != 0) printer.field(site, was.block, f);
    }

    // Compares one field that is not a block: a text by its bytes, a bits field by its parts,
    // any other by its value. A raw field's bytes are handed on as gaps.
    void field(const FieldView& was, const FieldView& now) const
    {
        const Field& f = was.field;
        switch (f.type) {
        case FieldType::raw: break;
        case FieldType::bits: bits(was, now); break;
        case FieldType::text:
            if (std::memcmp(view_bytes(was), view_bytes(now), static_cast<std::size_t>(f.width)) !=
                0)
                printer.field(site, was.block, f);
            break;
        default:
            if (view_value(was) != view_value(now)) printer.field(site, was.block, f);
            break;
        }
    }

    // Walks a block only where the bytes of it that both copies hold differ.
    [[nodiscard]] bool begin_block(const FieldView& was, const FieldView& now) const
    {
        const int held = limit - view_offset(was);
        const int width = held < was.field.width ? held : was.field.width;
        return std::memcmp(view_bytes(was), view_bytes(now), static_cast<std::size_t>(width)) != 0;
    }

    static void end_block(const FieldView& /*was*/, const FieldView& /*now*/) {}

    // Hands on each differing byte of a run that no field interprets, with the raw field or the
    // block that holds it.
    void gap(const Field* block, const std::uint8_t* was, const std::uint8_t* now,
             ByteRange bytes) const
    {
        const RecordLayout& layout = block != nullptr ? *block->layout : record_layout;
        const int base = block != nullptr ? block->offset : 0;
        for (int at = bytes.offset; at < bytes.offset + bytes.width; ++at)
            if (was[at] != now[at])
                printer.byte(site, base + at, byte_container(layout, block, at));
    }

private:
    const ChangeSite& site;
    const ChangePrinter& printer;
    const RecordLayout& record_layout;
    int limit;  // the record's bytes that both copies hold
};

}  // namespace

bool compare_record(const RecordLayout& layout, const ChangeSite& site,
                    const ChangePrinter& printer, int length)
{
    const int limit = length >= 0 && length < layout.size ? length : layout.size;
    if (std::memcmp(site.old_record, site.new_record, static_cast<std::size_t>(limit)) == 0)
        return false;
    RecordComparison comparison(site, printer, layout, limit);
    walk_record_pair(layout, site.old_record, site.new_record, comparison, limit);
    return true;
}

}  // namespace pcgdump
