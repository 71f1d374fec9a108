#include "catalog/group_table.h"

#include <cstdint>
#include <new>

#include "output/out_format.h"

namespace pcgdump {

namespace {

// The group being read, and the number of columns of each table's rows.
const RowGroup* current = nullptr;
int table_columns[3] = {};

// The record tables, which each group table's module is handed.
RecordTable table_kinds[3] = {RecordTable::names, RecordTable::drum_entries, RecordTable::programs};

// A table of the module: SQLite's part, then which record table it is. Made by made_object,
// which sets every member and SQLite's part.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): made_object sets SQLite's part
struct GroupTable : sqlite3_vtab {
    RecordTable table = RecordTable::names;
};

// A reading of the group: the row it is at, and the value the row's packed values are
// unpacked up to, since SQLite reads a row's columns in order.
// NOLINTNEXTLINE(cppcoreguidelines-pro-type-member-init): made_object sets SQLite's part
struct GroupCursor : sqlite3_vtab_cursor {
    int row = 0;
    const RecordRow* values_of = nullptr;  // the row at `row`, while there is one
    int column = 0;                        // the column whose value starts at `at`
    std::size_t at = 0;                    // in the row's values
};

// Answers the cursor or table that SQLite hands back as the one open_cursor or connect made.
GroupCursor& cursor_of(sqlite3_vtab_cursor* cursor)
{
    // NOLINTNEXTLINE(*-static-cast-downcast): every cursor of the module is one
    return *static_cast<GroupCursor*>(cursor);
}

const GroupTable& table_of(const sqlite3_vtab* table)
{
    // NOLINTNEXTLINE(*-static-cast-downcast): every table of the module is one
    return *static_cast<const GroupTable*>(table);
}

// Makes an object of SQLite's memory, which SQLite frees with sqlite3_free; answers null when
// there is no memory.
template <class Object>
Object* made_object()
{
    void* const memory = sqlite3_malloc(sizeof(Object));
    if (memory == nullptr) return nullptr;
    return new (memory) Object{};
}

// Asks the processor to fetch a row's bytes ahead of their use: its record and its values,
// which the other thread made on its own processor.
void fetch_row(const RecordRow& row)
{
    constexpr std::size_t line = 64;
    for (std::size_t at = 0; at < sizeof row.record; at += line)
        __builtin_prefetch(row.record + at);
    for (std::size_t at = 0; at < row.used; at += line) __builtin_prefetch(row.values + at);
}

// The rows this far ahead of the one read are fetched.
constexpr int fetch_ahead = 2;

// Declares the table's columns, c0 to cN, of no type: each value keeps the type it comes with.
int connect(sqlite3* db, void* aux, int /*argc*/, const char* const* /*argv*/, sqlite3_vtab** table,
            char** /*error*/)
{
    const RecordTable which = *static_cast<const RecordTable*>(aux);
    char sql[8192];
    std::size_t used = format_into(sql, sizeof sql, "CREATE TABLE x(");
    const int columns = table_columns[static_cast<int>(which)];
    for (int i = 0; i < columns && used < sizeof sql; ++i)
        used += i == 0 ? format_into(sql + used, sizeof sql - used, "c%d", i)
                       : format_into(sql + used, sizeof sql - used, ",c%d", i);
    if (used + 2 >= sizeof sql) return SQLITE_ERROR;
    (void)format_into(sql + used, sizeof sql - used, ")");
    const int declared = sqlite3_declare_vtab(db, sql);
    if (declared != SQLITE_OK) return declared;
    auto* const made = made_object<GroupTable>();
    if (made == nullptr) return SQLITE_NOMEM;
    made->table = which;
    *table = made;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table)
{
    sqlite3_free(table);
    return SQLITE_OK;
}

// Every reading is the whole group, in order.
int best_index(sqlite3_vtab* /*table*/, sqlite3_index_info* info)
{
    info->estimatedCost = rows_per_group;
    info->estimatedRows = rows_per_group;
    return SQLITE_OK;
}

int open_cursor(sqlite3_vtab* /*table*/, sqlite3_vtab_cursor** cursor)
{
    auto* const made = made_object<GroupCursor>();
    if (made == nullptr) return SQLITE_NOMEM;
    *cursor = made;
    return SQLITE_OK;
}

int close_cursor(sqlite3_vtab_cursor* cursor)
{
    sqlite3_free(cursor);
    return SQLITE_OK;
}

// Answers the rows the table has now: the group's, when it is of the table's kind.
int row_count(const sqlite3_vtab_cursor* cursor)
{
    return current != nullptr && current->table == table_of(cursor->pVtab).table ? current->count
                                                                                 : 0;
}

int filter(sqlite3_vtab_cursor* cursor, int /*index*/, const char* /*index_text*/, int /*argc*/,
           sqlite3_value** /*argv*/)
{
    GroupCursor* const c = &cursor_of(cursor);
    c->row = 0;
    c->column = 0;
    c->at = 0;
    c->values_of = row_count(cursor) > 0 ? &current->rows[0] : nullptr;
    for (int r = 0; r <= fetch_ahead && r < row_count(cursor); ++r) fetch_row(current->rows[r]);
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* cursor)
{
    GroupCursor* const c = &cursor_of(cursor);
    ++c->row;
    c->values_of = c->row < current->count ? &current->rows[c->row] : nullptr;
    if (c->row + fetch_ahead < current->count) fetch_row(current->rows[c->row + fetch_ahead]);
    c->column = 0;
    c->at = 0;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cursor)
{
    const GroupCursor* const c = &cursor_of(cursor);
    return c->row >= row_count(cursor) ? 1 : 0;
}

// Answers the integer packed at p, of kind int8 to int64, and its packed size into `size`.
std::int64_t packed_integer(const std::uint8_t* p, std::size_t& size)
{
    const int bytes = 1 << (p[0] - static_cast<int>(PackedKind::int8));
    size = 1 + static_cast<std::size_t>(bytes);
    // Eight bytes are read whatever the size, which the row's room leaves past its values.
    const auto word = packed_number<std::uint64_t>(p + 1);
    const int unused = 64 - 8 * bytes;
    return static_cast<std::int64_t>(word << unused) >> unused;
}

// Answers the place of the value after the one packed at `at`.
std::size_t after(const std::uint8_t* values, std::size_t at)
{
    const std::uint8_t* const p = values + at;
    switch (static_cast<PackedKind>(p[0])) {
    case PackedKind::int8: return at + 2;
    case PackedKind::int16: return at + 3;
    case PackedKind::int32: return at + 5;
    case PackedKind::int64: return at + 9;
    case PackedKind::text: return at + 3 + packed_number<std::uint16_t>(p + 1);
    case PackedKind::bytes: return at + 5;
    default: return at + 1;
    }
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* context, int wanted)
{
    GroupCursor* const c = &cursor_of(cursor);
    const RecordRow& row = *c->values_of;
    // SQLite asks for the columns in order; another order reads the row again from its start.
    if (wanted != c->column) {
        c->column = 0;
        c->at = 0;
        while (c->column < wanted) {
            c->at = after(row.values, c->at);
            ++c->column;
        }
    }
    const std::uint8_t* const p = row.values + c->at;
    const auto kind = static_cast<PackedKind>(p[0]);
    std::size_t size = 1;
    // The kinds in the order of how often they come: numbers, texts, NULLs, bytes.
    if (kind >= PackedKind::int8 && kind <= PackedKind::int64) {
        sqlite3_result_int64(context, packed_integer(p, size));
    } else if (kind == PackedKind::text) {
        const std::uint16_t length = packed_number<std::uint16_t>(p + 1);
        // NOLINTNEXTLINE(*-reinterpret-cast): the UTF-8 is packed as the bytes it is
        sqlite3_result_text(context, reinterpret_cast<const char*>(p + 3), length, SQLITE_STATIC);
        size = 3 + std::size_t{length};
    } else if (kind == PackedKind::bytes) {
        sqlite3_result_blob(context, row.record + packed_number<std::uint16_t>(p + 1),
                            packed_number<std::uint16_t>(p + 3), SQLITE_STATIC);
        size = 5;
    } else if (kind == PackedKind::digest) {
        sqlite3_result_blob(context, row.digest, digest_size, SQLITE_STATIC);
    } else if (kind == PackedKind::sound) {
        sqlite3_result_blob(context, row.sound, digest_size, SQLITE_STATIC);
    }
    // A NULL is left as it is: a column's value is NULL until it is set.
    c->at += size;
    ++c->column;
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* id)
{
    *id = cursor_of(cursor).row;
    return SQLITE_OK;
}

// The module: read only, and of no catalogue, so made on each connection by its name alone.
constexpr sqlite3_module group_module()
{
    sqlite3_module methods{};
    methods.iVersion = 1;
    methods.xCreate = nullptr;
    methods.xConnect = connect;
    methods.xBestIndex = best_index;
    methods.xDisconnect = disconnect;
    methods.xDestroy = disconnect;
    methods.xOpen = open_cursor;
    methods.xClose = close_cursor;
    methods.xFilter = filter;
    methods.xNext = next;
    methods.xEof = eof;
    methods.xColumn = column;
    methods.xRowid = rowid;
    return methods;
}

constexpr sqlite3_module group_methods = group_module();

}  // namespace

const char* group_table_name(RecordTable table)
{
    switch (table) {
    case RecordTable::names: return "pcgdump_group_names";
    case RecordTable::drum_entries: return "pcgdump_group_drum_entries";
    default: return "pcgdump_group_programs";
    }
}

bool add_group_tables(sqlite3* db, const int (&columns)[3])
{
    for (int i = 0; i < 3; ++i) {
        table_columns[i] = columns[i];
        const RecordTable which = table_kinds[i];
        if (sqlite3_create_module_v2(db, group_table_name(which), &group_methods, &table_kinds[i],
                                     nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

void read_group(const RowGroup* group) { current = group; }

}  // namespace pcgdump
