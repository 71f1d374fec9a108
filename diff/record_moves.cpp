#include "diff/record_moves.h"

#include <algorithm>
#include <cstring>

#include "format/section_reader.h"

namespace pcgdump {

namespace {

// The blocks of the two reads, wide ones, since these reads go through whole sections; the
// comparison's own blocks are not live while the table fills.
WideSectionBlock old_block;
WideSectionBlock new_block;

// Two digests of a record's bytes, each a multiply-and-rotate over eight bytes at a time with
// its own constant: two records whose digests both agree hold the same bytes but for a chance
// of about one in 2^128.
void digest(const std::uint8_t* bytes, int size, std::uint64_t (&out)[2])
{
    constexpr std::uint64_t start_a = 0x243F6A8885A308D3U;
    constexpr std::uint64_t start_b = 0x13198A2E03707344U;
    constexpr std::uint64_t mix_a = 0x9E3779B97F4A7C15U;
    constexpr std::uint64_t mix_b = 0xC2B2AE3D27D4EB4FU;
    constexpr std::uint64_t mix_byte = 0x100000001B3U;
    std::uint64_t a = start_a ^ std::uint64_t{static_cast<unsigned>(size)};
    std::uint64_t b = start_b;
    int at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        a = (a ^ word) * mix_a;
        a = (a << 29U) | (a >> 35U);
        b = (b + word) * mix_b;
        b = (b << 31U) | (b >> 33U);
    }
    for (; at < size; ++at) {
        a = (a ^ bytes[at]) * mix_byte;
        b = (b + bytes[at]) * mix_a;
    }
    out[0] = a ^ (a >> 32U);
    out[1] = b ^ (b >> 29U);
}

// A few of a record's bytes folded into a number of 16 bits: the first look at each record of
// OLD, which a full digest follows only where some place's record has the same number.
std::uint32_t glance(const std::uint8_t* bytes, int size)
{
    std::uint64_t first = 0;
    std::uint64_t middle = 0;
    std::uint64_t last = 0;
    if (size >= 8) {
        // Three loads of a fixed width: this runs for every record of OLD.
        std::memcpy(&first, bytes, 8);
        std::memcpy(&middle, bytes + (size - 8) / 2, 8);
        std::memcpy(&last, bytes + size - 8, 8);
    } else {
        const auto width = static_cast<std::size_t>(size);
        std::memcpy(&first, bytes, width);
        std::memcpy(&middle, bytes, width);
        std::memcpy(&last, bytes, width);
    }
    const std::uint64_t folded = (first ^ (middle << 21U) ^ (last >> 13U)) * 0x9E3779B97F4A7C15U;
    return static_cast<std::uint32_t>(folded >> 48U);
}

// The numbers of glance that the table's records have, a bit each.
std::uint64_t glanced[65536 / 64];

void mark_glance(std::uint32_t number)
{
    glanced[number / 64] |= std::uint64_t{1} << (number % 64);
}

bool glance_marked(std::uint32_t number)
{
    return (glanced[number / 64] >> (number % 64) & 1U) != 0;
}

// Adds a place to the table, if there is room.
void add_place(MoveTable& table, std::int32_t index, const std::uint8_t* record, int size)
{
    if (table.count == move_room) return;
    const std::int32_t at = table.count++;
    table.index[at] = index;
    digest(record, size, table.digest[at]);
    table.source[at] = -1;
    table.source_moved[at] = false;
    mark_glance(glance(record, size));
}

// The table's places by their digests, for the walk over OLD: open addressing, twice as many
// slots as places, each the entry's number plus one, or 0.
constexpr std::uint32_t slot_count = 2 * move_room;
std::int32_t slots[slot_count];

void index_digests(const MoveTable& table)
{
    std::fill(std::begin(slots), std::end(slots), 0);
    for (std::int32_t e = 0; e < table.count; ++e) {
        std::uint32_t slot = static_cast<std::uint32_t>(table.digest[e][0]) % slot_count;
        while (slots[slot] != 0) slot = (slot + 1) % slot_count;
        slots[slot] = e + 1;
    }
}

// Takes OLD's record at place j as the source of every entry whose record it is, where the entry
// has none yet, or only one that stays where it was and j's record moved.
void offer_source(MoveTable& table, std::int32_t j, const std::uint8_t* record, int size,
                  std::int32_t new_count)
{
    if (!glance_marked(glance(record, size))) return;
    std::uint64_t d[2];
    digest(record, size, d);
    for (std::uint32_t slot = static_cast<std::uint32_t>(d[0]) % slot_count; slots[slot] != 0;
         slot = (slot + 1) % slot_count) {
        const std::int32_t e = slots[slot] - 1;
        if (table.digest[e][0] != d[0] || table.digest[e][1] != d[1] || table.index[e] == j)
            continue;
        // The record at j in OLD moved when NEW holds another there, or none.
        const bool moved = j >= new_count || move_at(table, j) >= 0;
        if (table.source[e] >= 0 && (table.source_moved[e] || !moved)) continue;
        table.source[e] = j;
        table.source_moved[e] = moved;
    }
}

}  // namespace

int move_at(const MoveTable& table, std::int32_t index)
{
    const std::int32_t* const end = table.index + table.count;
    const std::int32_t* const at = std::lower_bound(table.index, end, index);
    return at != end && *at == index ? static_cast<int>(at - table.index) : -1;
}

void find_moves(MoveTable& table, std::FILE* const (&streams)[2], const PcgSection (&sections)[2],
                const std::int32_t (&counts)[2], int record_size)
{
    table.count = 0;
    table.complete = false;
    std::fill(std::begin(glanced), std::end(glanced), 0);
    const auto size = static_cast<std::size_t>(record_size);
    SectionReader readers[2];
    WideSectionBlock* const blocks[2] = {&old_block, &new_block};
    for (int k = 0; k < 2; ++k)
        (void)start_section(readers[k], *blocks[k], streams[k], sections[k], size, counts[k]);
    // The places both hold whole where NEW's record is not OLD's there. A record that one file
    // holds in part, where its section ends early, is compared as far as it goes, and one that
    // only NEW holds is added, whatever OLD holds elsewhere.
    const std::int32_t both = std::min(counts[0], counts[1]);
    table.both = both;
    std::int32_t index = 0;
    for (; index < both; ++index) {
        // A stretch of equal records that both blocks hold costs a memcmp.
        const std::int32_t held =
            std::min({records_held(readers[0]), records_held(readers[1]), both - index});
        std::int32_t equal = 0;
        while (equal < held) {
            const std::int32_t take = std::min(32, held - equal);
            const std::size_t at = static_cast<std::size_t>(equal) * size;
            if (std::memcmp(record_ahead(readers[0]) + at, record_ahead(readers[1]) + at,
                            static_cast<std::size_t>(take) * size) != 0)
                break;
            equal += take;
        }
        pass_records(readers[0], equal);
        pass_records(readers[1], equal);
        index += equal;
        if (index >= both) break;
        const std::uint8_t* const now = next_record(readers[1]);
        const std::uint8_t* const was = now != nullptr ? next_record(readers[0]) : nullptr;
        if (was == nullptr) break;
        if (std::memcmp(was, now, size) == 0) continue;
        add_place(table, index, now, record_size);
        if (table.count == move_room) break;
    }
    table.complete = index >= both && table.count < move_room;
    if (table.count == 0) return;
    // Every whole record of OLD, looked for among them.
    index_digests(table);
    (void)start_section(readers[0], old_block, streams[0], sections[0], size, counts[0]);
    // A full table has not looked at the places behind its last: whether their records moved
    // is not known, so they are no source.
    const std::int32_t sources =
        table.count == move_room ? table.index[move_room - 1] + 1 : counts[0];
    // Block by block: most records end at the glance, which the block's loop keeps in hand.
    for (std::int32_t j = 0; j < sources;) {
        const std::uint8_t* const first = next_record(readers[0]);
        if (first == nullptr) break;
        offer_source(table, j++, first, record_size, counts[1]);
        const std::int32_t held = std::min(records_held(readers[0]), sources - j);
        const std::uint8_t* const ahead = record_ahead(readers[0]);
        for (std::int32_t r = 0; r < held; ++r)
            offer_source(table, j + r, ahead + static_cast<std::size_t>(r) * size, record_size,
                         counts[1]);
        pass_records(readers[0], held);
        j += held;
    }
}

}  // namespace pcgdump
