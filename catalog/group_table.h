// A group of record rows as a table that SQLite reads: a table of the connection only (no
// catalogue holds it), one for each record table, with the columns of that table, whose rows
// are those of the group set to be read. An insert then takes every value of a row straight
// from the row, as `INSERT INTO programs SELECT * FROM pcgdump_group_programs`, without a
// parameter to bind for each.
#pragma once

#include <sqlite3.h>

#include "catalog/catalog_db.h"
#include "catalog/row_groups.h"

namespace pcgdump {

// Answers the name of the table that reads a record table's group.
const char* group_table_name(RecordTable table);

// Adds the three group tables to the connection, each with this many columns; answers false
// when SQLite refuses one.
bool add_group_tables(sqlite3* db, const int (&columns)[3]);

// Sets the group its table reads until the next call, or none (null): the table is empty.
void read_group(const RowGroup* group);

}  // namespace pcgdump
