// The row of one record as the catalogue writes it: its values, made from a copy of the record,
// ready to be bound to an insert's parameters. Making them (the record's digests, its labels,
// the walk of its fields) needs nothing of the database, so another thread may do it while the
// database writes the rows before. The values are packed in a few bytes each, since the thread
// that binds them reads every byte the other wrote, each cache line of it a transfer between
// the two processors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "catalog/catalog_db.h"
#include "format/pcg_format.h"

namespace pcgdump {

// The room of a row's packed values; a program's take about 1.5 KiB.
inline constexpr std::size_t row_value_room = 4096;

// How a value is packed: a byte of its kind, then the value, its numbers in the machine's own
// order, since the same process reads them: an integer in 1, 2, 4 or 8 bytes; a text as its
// size in 2 bytes and its UTF-8; bytes of the record as their offset in it and their size, 2
// bytes each; the row's digest or sound digest as nothing more.
enum class PackedKind : std::uint8_t {
    null,
    int8,
    int16,
    int32,
    int64,
    text,
    bytes,
    digest,
    sound
};

// A record's row: the record's copy, as the reading thread gives it, and the row's digests and
// packed values, which the other thread makes, on cache lines of their own.
struct RecordRow {
    std::uint8_t record[program_record_size] = {};
    std::int64_t file_id = 0;
    std::int32_t index = 0;
    RecordTable table = RecordTable::names;
    alignas(64) std::uint8_t digest[digest_size] = {};
    std::uint8_t sound[digest_size] = {};
    int value_count = 0;
    bool fits = true;  // every value had room
    std::size_t used = 0;
    std::uint8_t values[row_value_room] = {};
};

// Answers the number of `size` bytes packed at `at`, which the caller knows to hold one.
template <class Number>
Number packed_number(const std::uint8_t* at)
{
    Number number;
    std::memcpy(&number, at, sizeof number);
    return number;
}

// Makes the values of a row whose record, table, file_id and index are set: its table's own
// columns, its bytes, their digests, and its fields, in the table's order. A row whose values
// find no room is marked as not fitting.
void make_record_row(RecordRow& row);

}  // namespace pcgdump
