#include "catalog/record_row.h"

#include <cstdint>
#include <cstring>

#include "catalog/record_columns.h"
#include "catalog/sha256.h"
#include "format/field_model.h"
#include "format/kit_grouping.h"
#include "format/program_label.h"
#include "output/out_format.h"
#include "output/utf8.h"

namespace pcgdump {

namespace {

// The record's bytes that its sound is: all but its name.
constexpr int program_sound_offset = program_name_size;

// Answers the layout of a table's records.
const RecordLayout& layout_of(RecordTable table)
{
    switch (table) {
    case RecordTable::names: return name_record_layout;
    case RecordTable::drum_entries: return drum_entry_layout;
    default: return program_record_layout;
    }
}

// Answers the name of the second oscillator's block in the program layout, which the names of
// the block's columns point to.
const char* second_block_name()
{
    for (const Field& f : program_record_layout.fields)
        if (f.type == FieldType::block && std::strcmp(f.name, "osc2") == 0) return f.name;
    return nullptr;
}

// Answers whether a column is of the second oscillator, which only a double program has: its
// block's, or a field the report shows for double programs only.
bool second_oscillator(const Column& c)
{
    static const char* const second_block = second_block_name();
    return c.field->double_only || c.name.block == second_block;
}

// Answers where `size` more bytes go in the row's values, or null, marking the row, when they
// find no room.
std::uint8_t* room_for(RecordRow& row, std::size_t size)
{
    // The reader of an integer reads eight bytes, whatever its size: they stay within the room.
    if (size + sizeof(std::uint64_t) > row_value_room - row.used) {
        row.fits = false;
        return nullptr;
    }
    std::uint8_t* const at = row.values + row.used;
    row.used += size;
    ++row.value_count;
    return at;
}

// Writes a number at `to` as its `Number` type.
template <class Number>
void put_number(std::uint8_t* to, std::int64_t value)
{
    const auto number = static_cast<Number>(value);
    std::memcpy(to, &number, sizeof number);
}

void add_number(RecordRow& row, std::int64_t number)
{
    const auto add = [&row, number](PackedKind kind, auto type) {
        std::uint8_t* const to = room_for(row, 1 + sizeof type);
        if (to == nullptr) return;
        to[0] = static_cast<std::uint8_t>(kind);
        put_number<decltype(type)>(to + 1, number);
    };
    if (number >= INT8_MIN && number <= INT8_MAX)
        add(PackedKind::int8, std::int8_t{});
    else if (number >= INT16_MIN && number <= INT16_MAX)
        add(PackedKind::int16, std::int16_t{});
    else if (number >= INT32_MIN && number <= INT32_MAX)
        add(PackedKind::int32, std::int32_t{});
    else
        add(PackedKind::int64, std::int64_t{});
}

// Appends bytes of the row's record, at this offset in it.
void add_bytes(RecordRow& row, std::size_t offset, std::size_t size)
{
    std::uint8_t* const to = room_for(row, 5);
    if (to == nullptr) return;
    to[0] = static_cast<std::uint8_t>(PackedKind::bytes);
    put_number<std::uint16_t>(to + 1, static_cast<std::int64_t>(offset));
    put_number<std::uint16_t>(to + 3, static_cast<std::int64_t>(size));
}

// Appends a value that is the kind alone: a NULL, or one of the row's digests.
void add_kind(RecordRow& row, PackedKind kind)
{
    std::uint8_t* const to = room_for(row, 1);
    if (to != nullptr) to[0] = static_cast<std::uint8_t>(kind);
}

// Appends 8-bit characters as UTF-8 text, each byte one code point.
void add_latin1(RecordRow& row, const std::uint8_t* bytes, std::size_t size)
{
    std::uint8_t* const to = room_for(row, 3 + utf8_most * size);
    if (to == nullptr) return;
    to[0] = static_cast<std::uint8_t>(PackedKind::text);
    // NOLINTNEXTLINE(*-reinterpret-cast): UTF-8 is written as the bytes it is
    char* const start = reinterpret_cast<char*>(to + 3);
    char* end = start;
    for (std::size_t i = 0; i < size; ++i) end = latin1_put(end, bytes[i]);
    const auto length = static_cast<std::size_t>(end - start);
    put_number<std::uint16_t>(to + 1, static_cast<std::int64_t>(length));
    // The room taken for the text's longest form is given back, past its end.
    row.used -= utf8_most * size - length;
}

void add_latin1(RecordRow& row, const char* text)
{
    // NOLINTNEXTLINE(*-reinterpret-cast): the characters are read as the bytes they are
    add_latin1(row, reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

}  // namespace

void make_record_row(RecordRow& row)
{
    const RecordLayout& layout = layout_of(row.table);
    const auto size = static_cast<std::size_t>(layout.size);
    row.value_count = 0;
    row.used = 0;
    row.fits = true;
    sha256_bytes(row.record, size, row.digest);
    add_number(row, row.file_id);
    add_number(row, row.index);
    bool single = false;  // no second oscillator
    switch (row.table) {
    case RecordTable::names: add_latin1(row, program_label(row.index)); break;
    case RecordTable::drum_entries: {
        char kit[16] = {};
        (void)format_into(kit, sizeof kit, "Dr%d", kit_place(row.index).kit);
        add_latin1(row, kit);
        add_number(row, kit_place(row.index).slot);
        break;
    }
    case RecordTable::programs: {
        const ProgramKind kind = program_kind(row.index, row.record);
        single = kind != ProgramKind::double_osc;
        add_latin1(row, program_label(row.index));
        add_latin1(row, program_kind_name(kind));
        break;
    }
    }
    add_bytes(row, 0, size);
    add_kind(row, PackedKind::digest);
    if (row.table == RecordTable::programs) {
        sha256_bytes(row.record + program_sound_offset, size - program_sound_offset, row.sound);
        add_kind(row, PackedKind::sound);
    }
    // The blobs of the fields are bytes of the row's copy of the record.
    visit_columns(layout, row.record, [&row, single](const Column& c) {
        if (c.none || (single && second_oscillator(c))) {
            add_kind(row, PackedKind::null);
            return;
        }
        switch (c.type) {
        case ColumnType::integer: add_number(row, c.number); break;
        case ColumnType::blob:
            add_bytes(row, static_cast<std::size_t>(c.bytes - row.record), c.size);
            break;
        default: add_latin1(row, c.bytes, c.size); break;
        }
    });
}

}  // namespace pcgdump
