// The record rows waiting for their inserts, in groups of one table's rows that go into the
// table with one statement. A full group is handed over to a second thread, which makes its
// rows' values (their digests, labels and fields) while this one writes the groups before; the
// groups come back in the order they were handed over, so the rows go into each table in the
// order they were read. Where no thread can be started, a group's values are made as it is
// handed over. The groups are a fixed few, so memory stays flat: filling one waits for the
// oldest to be written once all are in use.
//
// Only the thread that writes the database calls these. While groups are being made, only the
// worker calls the label routines, whose texts live in static buffers.
#pragma once

#include "catalog/catalog_db.h"
#include "catalog/record_row.h"

namespace pcgdump {

// The rows of one table that one statement inserts, at most.
inline constexpr int rows_per_group = 16;

// A group of one table's rows, as read.
struct RowGroup {
    RecordTable table = RecordTable::names;
    int count = 0;
    RecordRow rows[rows_per_group];
};

// Answers a free group, emptied, or null when every group is being filled or is handed over.
RowGroup* free_row_group();

// Hands a group over to have its rows' values made.
void hand_over(RowGroup& group);

// Answers the oldest group handed over and not yet taken, waiting until its values are made,
// or null when there is none. The caller inserts its rows, then releases it.
RowGroup* oldest_made();

// Makes a group taken free again.
void release(RowGroup& group);

// Stops the second thread, if it runs, and makes every group free, whatever it held.
void drop_row_groups();

}  // namespace pcgdump
