/*
 * Puts a ChangeSite and the field it concerns into the words and pointers that a change printer
 * works with. The site functions turn section, index and tail flag into a place, and take a name
 * from whichever copy of the record site_record picks. The field functions find the bytes to
 * compare and build a dotted path. Nothing is kept between calls: texts go into the caller's
 * buffer, whose size must be at least 1, and returned record pointers point into the site's own
 * bytes.
 */
#include <algorithm>
#include <cstring>

#include "diff/change_printer.h"
#include "format/kit_grouping.h"
#include "format/program_label.h"
#include "format/record_walk.h"

namespace pcgdump {

namespace {

// From this index on, the program labels repeat every eight records.
constexpr std::int32_t first_repeated_label = 72;

// The names of a name record and of a program record.
constexpr const Field& name_record_name = model_field(name_record_layout, "name");
constexpr const Field& program_record_name = model_field(program_record_layout, "name");

}  // namespace

const char* section_key(DiffSection section)
{
    switch (section) {
    case DiffSection::header: return "header";
    case DiffSection::names: return "names";
    case DiffSection::drums: return "drums";
    case DiffSection::outside: return "outside";
    default: return "programs";
    }
}

void escape_text(char* buffer, std::size_t size, const std::uint8_t* bytes, int length)
{
    std::size_t at = 0;
    // The longest escape takes four characters and the NUL one more, so stopping here never cuts
    // an escape in half. With size 48 the last byte taken starts at 42 at the latest, and longer
    // text is dropped silently.
    for (int i = 0; i < length && at + 5 < size; ++i) {
        const std::uint8_t b = bytes[i];
        if (b == '"' || b == '\\')
            at += format_into(buffer + at, size - at, "\\%c", static_cast<char>(b));
        else if (b < 0x20 || b > 0x7E)
            at += format_into(buffer + at, size - at, "\\x%02X", b);
        else
            buffer[at++] = static_cast<char>(b);
    }
    buffer[at] = '\0';
}

void site_name(char* buffer, std::size_t size, const ChangeSite& site)
{
    buffer[0] = '\0';
    // A tail is no whole record, so it has no name field to read.
    if (site.tail || (site.section != DiffSection::names && site.section != DiffSection::programs))
        return;
    const std::uint8_t* const record = site_record(site);
    const Field& name = site.section == DiffSection::names ? name_record_name : program_record_name;
    // The bytes are read from the record's start without adding name.offset, which relies on the
    // name lying at offset 0.
    escape_text(buffer, size, record, text_length(name, record));
}

void site_program(char* buffer, std::size_t size, std::int32_t index)
{
    // Indexes 72 and 80 share a label, so only the added index tells them apart.
    if (index < first_repeated_label)
        (void)format_into(buffer, size, "%s", program_label(index));
    else
        (void)format_into(buffer, size, "%s/%d", program_label(index), index);
}

void site_where(char* buffer, std::size_t size, const ChangeSite& site)
{
    // Only section, tail and index are read here, never the record bytes, so a caller may pass a
    // copy of a site with just its index replaced.
    if (site.section == DiffSection::header) {
        (void)format_into(buffer, size, "header");
    } else if (site.section == DiffSection::outside) {
        (void)format_into(buffer, size, "outside");
    } else if (site.tail) {
        (void)format_into(buffer, size, "%s tail", section_key(site.section));
    } else if (site.section == DiffSection::drums) {
        const KitPlace place = kit_place(site.index);
        (void)format_into(buffer, size, "Dr%d #%02d", place.kit, place.slot);
    } else {
        char program[16];
        site_program(program, sizeof program, site.index);
        if (site.section == DiffSection::names)
            (void)format_into(buffer, size, "names %s", program);
        else
            (void)format_into(buffer, size, "%s", program);
    }
}

const std::uint8_t* site_record(const ChangeSite& site)
{
    return site.new_record != nullptr ? site.new_record : site.old_record;
}

FieldPlace site_place(const Field* block)
{
    return block != nullptr ? block_place(*block) : FieldPlace::record;
}

const std::uint8_t* field_base(const std::uint8_t* record, const Field* block)
{
    return block != nullptr ? record + block->offset : record;
}

bool whole_text_shown(const Field& field, const std::uint8_t* old_base,
                      const std::uint8_t* new_base)
{
    const int old_length = text_length(field, old_base);
    // Lengths are compared first, so memcmp stays within both texts. "Init" followed by different
    // bytes after its NUL gives 4 and 4, equal text, and so true.
    return old_length == text_length(field, new_base) &&
           std::memcmp(old_base + field.offset, new_base + field.offset,
                       static_cast<std::size_t>(old_length)) == 0;
}

void field_path(char* buffer, std::size_t size, const Field* block, const Field& field,
                const FieldPart* part)
{
    std::size_t at = 0;
    if (block != nullptr) at = format_into(buffer, size, "%s.", block->name);
    // Keeps buffer + at inside the buffer and size - at at least 1 if the block's name fills it.
    at = std::min(at, size - 1);
    if (part != nullptr)
        (void)format_into(buffer + at, size - at, "%s.%s", field.name, part->name);
    else
        (void)format_into(buffer + at, size - at, "%s", field.name);
}

}  // namespace pcgdump
