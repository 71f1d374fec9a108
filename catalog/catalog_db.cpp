#include "catalog/catalog_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "catalog/catalog_schema.h"
#include "catalog/record_columns.h"
#include "catalog/sha256.h"
#include "format/field_model.h"
#include "format/kit_grouping.h"
#include "format/program_label.h"
#include "output/out_format.h"
#include "output/terminal.h"
#include "output/utf8.h"

namespace pcgdump {

namespace {

// The catalogue's version, which PRAGMA user_version holds; the schema's text ends by setting it.
constexpr int catalogue_version = 1;

// The open database, and its path for the messages.
sqlite3* db = nullptr;
const char* db_path = "";

// The schema with the field columns in place, made once per run.
char schema_text[64 * 1024];

// A text of at most this many bytes is bound from the row's own store; the longest a record
// holds is a name or a label, so a row's texts fit many times over.
constexpr std::size_t text_store_size = std::size_t{16} * 1024;

// The texts of the row being written, as UTF-8, which the statement reads until it is stepped;
// the labels they come from are rewritten by the next call of their routine.
char text_store[text_store_size];
std::size_t text_store_used = 0;

// The prepared statements, made once the catalogue is open.
sqlite3_stmt* find_statement = nullptr;
sqlite3_stmt* delete_statements[4] = {};
sqlite3_stmt* insert_file_statement = nullptr;
sqlite3_stmt* finish_file_statement = nullptr;
sqlite3_stmt* insert_statements[3] = {};
sqlite3_stmt* next_file_statement = nullptr;

// Says on standard error what the database answered, with the system's reason where a call
// to the system failed (a file too large, a disk full, a file it may not write), and answers
// false.
bool failed(const char* what)
{
    const int system_error = db != nullptr ? sqlite3_system_errno(db) : 0;
    const bool io = db != nullptr && (sqlite3_errcode(db) & 0xFF) == SQLITE_IOERR;
    if (io && system_error != 0)
        (void)std::fprintf(stderr, "pcgdump: %s: %s: %s (%s)\n", shown_text(db_path).text, what,
                           sqlite3_errmsg(db), std::strerror(system_error));
    else
        (void)std::fprintf(stderr, "pcgdump: %s: %s: %s\n", shown_text(db_path).text, what,
                           db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    return false;
}

// Says on standard error why the catalogue is refused, and answers false.
bool refused(const char* why)
{
    (void)std::fprintf(stderr, "pcgdump: %s: %s; nothing was changed\n", shown_text(db_path).text,
                       why);
    return false;
}

// Runs SQL that returns no rows.
bool execute(const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Prepares a statement kept for the whole run.
bool prepare(const char* sql, sqlite3_stmt** statement)
{
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) ==
           SQLITE_OK;
}

// Answers the integer of a query's first row, or `otherwise` when it has none; sets ok false
// on an error.
std::int64_t query_integer(const char* sql, std::int64_t otherwise, bool& ok)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        ok = false;
        return otherwise;
    }
    const int step = sqlite3_step(statement);
    const std::int64_t value = step == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : otherwise;
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        ok = false;
        // The error stays the connection's, for the message, after the statement goes.
        (void)sqlite3_reset(statement);
    }
    (void)sqlite3_finalize(statement);
    return value;
}

// ---- The record tables' columns -------------------------------------------------------------

// Each record table: its name in SQL, its layout, the columns before the fields, and the
// record's size.
struct TableInfo {
    const char* name;
    const RecordLayout* layout;
    int fixed_columns;  // file_id, "index", then the table's own, raw and sha256
};

constexpr TableInfo tables[] = {
    {"names", &name_record_layout, 5},
    {"drum_entries", &drum_entry_layout, 6},
    {"programs", &program_record_layout, 6},
};

// A record of zeros, walked to name the columns.
const std::uint8_t zero_record[program_record_size] = {};

// Answers the SQL type of a column.
const char* sql_type(ColumnType type)
{
    switch (type) {
    case ColumnType::integer: return "INTEGER";
    case ColumnType::text: return "TEXT";
    default: return "BLOB";
    }
}

// SQL being written into a buffer of fixed room.
struct SqlText {
    char* at = nullptr;    // where the next text goes; a NUL stands there
    std::size_t room = 0;  // bytes left, the NUL's among them
    bool fits = true;      // every text appended has fitted
};

// Appends text to the SQL; a text that does not fit is left out, and fits goes false.
void append(SqlText& sql, const char* text, std::size_t length)
{
    if (length >= sql.room) {
        sql.fits = false;
        return;
    }
    std::memcpy(sql.at, text, length);
    sql.at += length;
    sql.room -= length;
    *sql.at = '\0';
}

void append(SqlText& sql, const char* text) { append(sql, text, std::strlen(text)); }

// Makes the schema's text: schema.sql with each table's field columns, each a comma, a new
// line, its quoted name and type, where its "-- fields of" line stands. Answers false when it
// does not fit its buffer, which every test would have shown.
bool make_schema_text()
{
    SqlText sql{schema_text, sizeof schema_text};
    const char* from = catalogue_schema_sql;
    const char* const marker = "    -- fields of ";
    for (;;) {
        const char* const found = std::strstr(from, marker);
        if (found == nullptr) break;
        append(sql, from, static_cast<std::size_t>(found - from));
        const char* const table = found + std::strlen(marker);
        const char* const end = std::strchr(table, '\n');
        if (end == nullptr) return false;
        const auto table_length = static_cast<std::size_t>(end - table);
        for (const TableInfo& info : tables) {
            if (std::strlen(info.name) != table_length ||
                std::strncmp(info.name, table, table_length) != 0)
                continue;
            visit_columns(*info.layout, zero_record, [&sql](const Column& c) {
                char name[128];
                const std::size_t length = column_name(name, sizeof name, c.name);
                if (length >= sizeof name) sql.fits = false;
                append(sql, ",\n    \"");
                append(sql, name);
                append(sql, "\" ");
                append(sql, sql_type(c.type));
            });
        }
        append(sql, "\n");
        from = end + 1;
    }
    append(sql, from);
    return sql.fits;
}

// Binds 8-bit characters as UTF-8, each byte one code point, from the row's text store, which
// lasts until the statement is stepped.
int bind_text(sqlite3_stmt* statement, int parameter, const std::uint8_t* bytes, std::size_t size)
{
    if (2 * size + 1 > text_store_size - text_store_used) {
        text_store_used = 0;  // no row comes near; the store starts afresh all the same
        if (2 * size + 1 > text_store_size) return SQLITE_TOOBIG;
    }
    char* const start = text_store + text_store_used;
    char* to = start;
    for (std::size_t i = 0; i < size; ++i) to = latin1_put(to, bytes[i]);
    text_store_used += static_cast<std::size_t>(to - start);
    return sqlite3_bind_text(statement, parameter, start, static_cast<int>(to - start),
                             SQLITE_STATIC);
}

// Binds one column's value to a parameter; a record's blobs stay in place until the step.
int bind_column(sqlite3_stmt* statement, int parameter, const Column& c)
{
    switch (c.type) {
    case ColumnType::integer: return sqlite3_bind_int64(statement, parameter, c.number);
    case ColumnType::blob:
        return sqlite3_bind_blob(statement, parameter, c.bytes, static_cast<int>(c.size),
                                 SQLITE_STATIC);
    default: return bind_text(statement, parameter, c.bytes, c.size);
    }
}

// Prepares a record table's insert statement, one parameter per column.
bool prepare_insert(const TableInfo& info, sqlite3_stmt** statement)
{
    int count = 0;
    visit_columns(*info.layout, zero_record, [&count](const Column& /*c*/) { ++count; });
    char sql[16 * 1024];
    SqlText text{sql, sizeof sql};
    append(text, "INSERT INTO ");
    append(text, info.name);
    append(text, " VALUES (?");
    for (int i = 1; i < info.fixed_columns + count; ++i) append(text, ",?");
    append(text, ")");
    return text.fits && prepare(sql, statement);
}

// ---- Opening ----------------------------------------------------------------------------------

// Makes the catalogue's tables in an empty database.
bool make_catalogue()
{
    // Pages of 16 KiB hold a program row many times over and halve the writes of smaller ones;
    // the size can only be set before the first table is made.
    if (!execute("PRAGMA page_size = 16384") || !execute("BEGIN IMMEDIATE") ||
        !execute(schema_text))
        return failed("cannot make the catalogue");
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO catalogue VALUES (?, ?)", -1, &statement, nullptr) !=
        SQLITE_OK)
        return failed("cannot make the catalogue");
    (void)sqlite3_bind_text(statement, 1, "pcgdump " PCGDUMP_VERSION, -1, SQLITE_STATIC);
    (void)sqlite3_bind_text(statement, 2, schema_text, -1, SQLITE_STATIC);
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    (void)sqlite3_finalize(statement);
    if (!done || !execute("COMMIT")) return failed("cannot make the catalogue");
    return true;
}

// Answers whether the catalogue's stored schema is the one this tool writes.
bool schema_matches(bool& ok)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT schema FROM catalogue", -1, &statement, nullptr) !=
        SQLITE_OK) {
        ok = false;
        return false;
    }
    bool same = false;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        // The stored text as the bytes it is, against the schema's.
        const void* const stored = sqlite3_column_blob(statement, 0);
        const auto length = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
        same = stored != nullptr && length == std::strlen(schema_text) &&
               std::memcmp(stored, schema_text, length) == 0;
    }
    (void)sqlite3_finalize(statement);
    return same;
}

// Checks that the open database is a catalogue this tool can write, making it when it is
// empty; reads before it writes anything.
bool check_or_make()
{
    // A file the run may not write is refused before anything reads it, since reading a
    // catalogue in WAL mode leaves files beside it.
    if (sqlite3_db_readonly(db, "main") == 1) return refused("the database cannot be written");
    bool ok = true;
    const std::int64_t version = query_integer("PRAGMA user_version", 0, ok);
    if (!ok) {
        if (sqlite3_errcode(db) == SQLITE_NOTADB) return refused("not an SQLite database");
        return failed("cannot be read");
    }
    const std::int64_t objects = query_integer("SELECT count(*) FROM sqlite_schema", 0, ok);
    if (!ok) return failed("cannot be read");
    if (version == 0 && objects == 0) return make_catalogue();
    if (version == 0) return refused("an SQLite database, but not a catalogue of pcgdump's");
    if (version != catalogue_version) {
        char why[160];
        (void)format_into(why, sizeof why,
                          "a catalogue of version %d; this pcgdump writes version %d",
                          static_cast<int>(version), catalogue_version);
        return refused(why);
    }
    if (!schema_matches(ok)) {
        if (!ok) return failed("cannot be read");
        return refused("a catalogue whose columns differ from those this pcgdump writes");
    }
    return true;
}

}  // namespace

bool open_catalogue(const char* path)
{
    db_path = path;
    if (!make_schema_text()) return failed("the schema does not fit its buffer");
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK) {
        (void)failed("cannot open");
        (void)sqlite3_close(db);
        db = nullptr;
        return false;
    }
    (void)sqlite3_extended_result_codes(db, 1);
    (void)sqlite3_busy_timeout(db, 5000);
    if (!check_or_make()) {
        (void)close_catalogue();
        return false;
    }
    // The cache stays small whatever the database's size, so that the run's memory is flat. A
    // write-ahead log: a run killed at any moment leaves the catalogue as its last commit left
    // it, and commits need no sync of their own.
    if (!execute("PRAGMA cache_size = -6144") || !execute("PRAGMA journal_mode = WAL") ||
        !execute("PRAGMA wal_autocheckpoint = 2048") || !execute("PRAGMA synchronous = NORMAL") ||
        !execute("PRAGMA foreign_keys = ON")) {
        (void)failed("cannot be written");
        (void)close_catalogue();
        return false;
    }
    const bool prepared =
        prepare("SELECT file_id, size, mtime_ns, status FROM files WHERE path = ?",
                &find_statement) &&
        prepare("DELETE FROM names WHERE file_id = ?", &delete_statements[0]) &&
        prepare("DELETE FROM drum_entries WHERE file_id = ?", &delete_statements[1]) &&
        prepare("DELETE FROM programs WHERE file_id = ?", &delete_statements[2]) &&
        prepare("DELETE FROM files WHERE file_id = ?", &delete_statements[3]) &&
        prepare(
            "INSERT INTO files (path, path_text, size, mtime_ns, sha256, status, message, "
            "names_offset, names_size, names_count, drums_offset, drums_size, drums_count, "
            "programs_offset, programs_size, programs_count) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            &insert_file_statement) &&
        prepare(
            "UPDATE files SET status = ?2, message = ?3, names_read = ?4, "
            "names_complete = ?5, drums_read = ?6, drums_complete = ?7, programs_read = ?8, "
            "programs_complete = ?9 WHERE file_id = ?1",
            &finish_file_statement) &&
        prepare_insert(tables[0], &insert_statements[0]) &&
        prepare_insert(tables[1], &insert_statements[1]) &&
        prepare_insert(tables[2], &insert_statements[2]) &&
        prepare("SELECT file_id, path FROM files WHERE file_id > ? ORDER BY file_id LIMIT 1",
                &next_file_statement);
    if (!prepared) {
        (void)failed("cannot be used");
        (void)close_catalogue();
        return false;
    }
    return true;
}

bool close_catalogue()
{
    if (db == nullptr) return true;
    sqlite3_stmt** const slots[] = {
        &find_statement,        &delete_statements[0], &delete_statements[1],
        &delete_statements[2],  &delete_statements[3], &insert_file_statement,
        &finish_file_statement, &insert_statements[0], &insert_statements[1],
        &insert_statements[2],  &next_file_statement,
    };
    for (sqlite3_stmt** slot : slots) {
        (void)sqlite3_finalize(*slot);
        *slot = nullptr;
    }
    // An open batch goes: only a commit makes a file's rows the catalogue's.
    if (sqlite3_get_autocommit(db) == 0) (void)execute("ROLLBACK");
    const bool closed = sqlite3_close(db) == SQLITE_OK;
    if (!closed) (void)failed("cannot be closed");
    db = nullptr;
    return closed;
}

bool begin_batch() { return execute("BEGIN IMMEDIATE") || failed("cannot be written"); }

bool commit_batch() { return execute("COMMIT") || failed("cannot be written"); }

namespace {

// Steps a statement that returns no row and readies it for its next use, with its parameters
// cleared unless the next use binds every one of them anew.
bool step_done(sqlite3_stmt* statement, bool binds_all = false)
{
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    // The message is taken before the reset, which would clear the system's reason.
    if (!done) (void)failed("cannot be written");
    (void)sqlite3_reset(statement);
    if (!binds_all) (void)sqlite3_clear_bindings(statement);
    text_store_used = 0;
    return done;
}

// Answers the text form of a path for display, as the JSON document shows it: its UTF-8 kept,
// each byte of an invalid sequence as U+FFFD, in a buffer of this routine's own. The path ends
// with a NUL at length.
const char* path_display(const char* path, std::size_t length, int& display_length)
{
    static char display[3 * 4096 + 1];
    char* to = display;
    // NOLINTNEXTLINE(*-reinterpret-cast): the path's characters are read as the bytes they are
    const auto* p = reinterpret_cast<const unsigned char*>(path);
    const unsigned char* const end = p + length;
    while (p < end && to + utf8_most < display + sizeof display) to = utf8_put_repaired(to, p, end);
    display_length = static_cast<int>(to - display);
    return display;
}

}  // namespace

std::int64_t find_file(const char* path, std::size_t length, FileStamp& stamp, int& status)
{
    (void)sqlite3_bind_blob(find_statement, 1, path, static_cast<int>(length), SQLITE_STATIC);
    const int step = sqlite3_step(find_statement);
    std::int64_t id = 0;
    if (step == SQLITE_ROW) {
        id = sqlite3_column_int64(find_statement, 0);
        stamp.size = sqlite3_column_int64(find_statement, 1);
        stamp.mtime_ns = sqlite3_column_int64(find_statement, 2);
        status = sqlite3_column_int(find_statement, 3);
    }
    (void)sqlite3_reset(find_statement);
    if (step != SQLITE_ROW && step != SQLITE_DONE) {
        (void)failed("cannot be read");
        return -1;
    }
    return id;
}

bool delete_file(std::int64_t file_id)
{
    return std::all_of(std::begin(delete_statements), std::end(delete_statements),
                       [file_id](sqlite3_stmt* statement) {
                           (void)sqlite3_bind_int64(statement, 1, file_id);
                           return step_done(statement);
                       });
}

std::int64_t insert_file(const FileRow& row)
{
    sqlite3_stmt* const s = insert_file_statement;
    int display_length = 0;
    const char* const display = path_display(row.path, row.path_length, display_length);
    (void)sqlite3_bind_blob(s, 1, row.path, static_cast<int>(row.path_length), SQLITE_STATIC);
    (void)sqlite3_bind_text(s, 2, display, display_length, SQLITE_STATIC);
    (void)sqlite3_bind_int64(s, 3, row.stamp.size);
    (void)sqlite3_bind_int64(s, 4, row.stamp.mtime_ns);
    if (row.hashed)
        (void)sqlite3_bind_blob(s, 5, row.digest, static_cast<int>(digest_size), SQLITE_STATIC);
    (void)sqlite3_bind_int(s, 6, row.status);
    if (row.message != nullptr) (void)sqlite3_bind_text(s, 7, row.message, -1, SQLITE_STATIC);
    if (row.is_pcg) {
        for (int i = 0; i < 3; ++i) {
            const PcgSection section = pcg_section(row.header, section_entries[i]);
            (void)sqlite3_bind_int64(s, 8 + 3 * i, section.offset);
            (void)sqlite3_bind_int64(s, 9 + 3 * i, section.size);
            (void)sqlite3_bind_int64(s, 10 + 3 * i,
                                     section_count(section, section_record_sizes[i]));
        }
    }
    if (!step_done(s)) return 0;
    return sqlite3_last_insert_rowid(db);
}

bool finish_file(std::int64_t file_id, const FileRow& row)
{
    sqlite3_stmt* const s = finish_file_statement;
    (void)sqlite3_bind_int64(s, 1, file_id);
    (void)sqlite3_bind_int(s, 2, row.status);
    if (row.message != nullptr) (void)sqlite3_bind_text(s, 3, row.message, -1, SQLITE_STATIC);
    if (row.is_pcg) {
        const SectionFacts* const sections[] = {&row.names, &row.drums, &row.programs};
        for (int i = 0; i < 3; ++i) {
            (void)sqlite3_bind_int(s, 4 + 2 * i, sections[i]->read);
            (void)sqlite3_bind_int(s, 5 + 2 * i, sections[i]->complete ? 1 : 0);
        }
    }
    return step_done(s);
}

bool insert_record(RecordTable table, std::int64_t file_id, std::int32_t index,
                   const std::uint8_t* record)
{
    const auto which = static_cast<int>(table);
    const TableInfo& info = tables[which];
    sqlite3_stmt* const s = insert_statements[which];
    (void)sqlite3_bind_int64(s, 1, file_id);
    (void)sqlite3_bind_int(s, 2, index);
    int next = 3;
    char kit[16];
    switch (table) {
    case RecordTable::names:
        (void)sqlite3_bind_text(s, next++, program_label(index), -1, SQLITE_TRANSIENT);
        break;
    case RecordTable::drum_entries:
        (void)format_into(kit, sizeof kit, "Dr%d", kit_place(index).kit);
        (void)sqlite3_bind_text(s, next++, kit, -1, SQLITE_STATIC);
        (void)sqlite3_bind_int(s, next++, kit_place(index).slot);
        break;
    case RecordTable::programs:
        (void)sqlite3_bind_text(s, next++, program_label(index), -1, SQLITE_TRANSIENT);
        (void)sqlite3_bind_text(s, next++, program_kind_name(program_kind(index, record)), -1,
                                SQLITE_STATIC);
        break;
    }
    const int size = info.layout->size;
    std::uint8_t digest[digest_size];
    sha256_bytes(record, static_cast<std::size_t>(size), digest);
    (void)sqlite3_bind_blob(s, next++, record, size, SQLITE_STATIC);
    (void)sqlite3_bind_blob(s, next++, digest, static_cast<int>(digest_size), SQLITE_STATIC);
    bool bound = true;
    visit_columns(*info.layout, record, [s, &next, &bound](const Column& c) {
        if (bind_column(s, next++, c) != SQLITE_OK) bound = false;
    });
    if (!bound) {
        (void)sqlite3_reset(s);
        return failed("cannot be written");
    }
    return step_done(s, true);
}

bool each_file(bool (*visit)(const char* path, std::size_t length, std::int64_t file_id))
{
    static char path[8192];
    std::int64_t after = 0;
    for (;;) {
        (void)sqlite3_bind_int64(next_file_statement, 1, after);
        const int step = sqlite3_step(next_file_statement);
        if (step == SQLITE_DONE) {
            (void)sqlite3_reset(next_file_statement);
            return true;
        }
        if (step != SQLITE_ROW) {
            (void)sqlite3_reset(next_file_statement);
            return failed("cannot be read");
        }
        after = sqlite3_column_int64(next_file_statement, 0);
        const int length = sqlite3_column_bytes(next_file_statement, 1);
        const void* const bytes = sqlite3_column_blob(next_file_statement, 1);
        const bool fits = length >= 0 && static_cast<std::size_t>(length) < sizeof path;
        if (fits && bytes != nullptr) std::memcpy(path, bytes, static_cast<std::size_t>(length));
        (void)sqlite3_reset(next_file_statement);
        // A path too long for any system call cannot name a file that is still there.
        if (!fits) continue;
        path[length] = '\0';
        if (!visit(path, static_cast<std::size_t>(length), after)) return false;
    }
}

}  // namespace pcgdump
