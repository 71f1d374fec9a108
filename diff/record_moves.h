// Records that stand whole at another place: before a section's changes are printed, the
// records that differ at their place are found, and for each the place in OLD whose record NEW
// now holds there whole, so that a swap of two programs is two moves, not every field of both.
//
// Memory stays flat: the table holds a fixed number of places, with two 64-bit digests of each
// record instead of its bytes. The records beyond that number are compared field by field, as
// any record whose bytes stand nowhere else in OLD is.
#pragma once

#include <cstdint>
#include <cstdio>

#include "format/field_model.h"
#include "format/pcg_format.h"

namespace pcgdump {

// The places of a section a comparison can tell moves of.
inline constexpr int move_room = 4096;

// The places of one section whose records differ, in ascending order, and where NEW's record at
// each came from.
struct MoveTable {
    std::int32_t count = 0;
    // Every place both files hold was read whole and found room: the places not in the table
    // hold equal records, and the walk that prints need not read them.
    bool complete = false;
    std::int32_t both = 0;                    // the places both files hold
    std::int32_t index[move_room] = {};       // a place both hold whole, whose records differ
    std::uint64_t digest[move_room][2] = {};  // the digests of NEW's record there
    std::int32_t source[move_room] = {};      // the place in OLD of the same bytes, or -1
    bool source_moved[move_room] = {};        // that place's record differs too or is gone: a move
};

// Fills the table for one section of the two files, at these places and of count records each,
// from reads of its own through blocks of its own: the places where both files hold a whole
// record and NEW's is not OLD's, and for each the first place of OLD whose record is NEW's byte
// for byte, a place whose record moved (NEW holds another there, or none) preferred to one
// whose record stays. Nothing is said of sections that end early; the walk that prints says it.
void find_moves(MoveTable& table, std::FILE* const (&streams)[2], const PcgSection (&sections)[2],
                const std::int32_t (&counts)[2], int record_size);

// Answers the table's entry for a place, or -1.
int move_at(const MoveTable& table, std::int32_t index);

}  // namespace pcgdump
