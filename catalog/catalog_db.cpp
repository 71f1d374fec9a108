#include "catalog/catalog_db.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "catalog/absolute_path.h"
#include "catalog/catalog_schema.h"
#include "catalog/checkpoints.h"
#include "catalog/file_system.h"
#include "catalog/group_table.h"
#include "catalog/record_columns.h"
#include "catalog/record_row.h"
#include "catalog/row_groups.h"
#include "format/field_model.h"
#include "output/out_format.h"
#include "output/terminal.h"
#include "output/utf8.h"

namespace pcgdump {

namespace {

// The catalogue's version, which PRAGMA user_version holds; the schema's text ends by setting it.
constexpr int catalogue_version = 2;

// The open database, and its path for the messages.
sqlite3* db = nullptr;
const char* db_path = "";

// The schema with the field columns in place, made once per run.
char schema_text[64 * 1024];

// The most columns a record table may have; the widest, programs, has fewer than 200.
constexpr int most_columns = 256;

// Record rows go into their table a group to a statement, which reads them from the group's
// table: the statement's own work (its start, its cursors, its end) is then shared by the rows,
// and no value is bound. Each record table's group being filled, or null; the statement that
// inserts a group's rows; and the columns of a row.
RowGroup* filling[3] = {};
sqlite3_stmt* inserts[3] = {};
int insert_columns[3] = {};

// A group's rows could not be written: the run stops, and no other row is tried.
bool rows_failed = false;

// Whether the log is written back on a thread of its own; the frames the log holds, as the
// last commit left it; and the frames past which the thread is asked to write it back, and
// past which the run writes back the rest itself, so that the next batch starts the log again
// from its beginning. About 32 and 128 MiB of 16 KiB pages.
bool background_checkpoints = false;
int log_frames = 0;
constexpr int log_checkpoint_frames = 2048;
constexpr int log_restart_frames = 4 * log_checkpoint_frames;

// Keeps the frames the log holds after a commit.
int log_grown(void* /*data*/, sqlite3* /*db*/, const char* /*name*/, int frames)
{
    log_frames = frames;
    return SQLITE_OK;
}

// The run's time, for the rows it writes, and its row of the runs table once written.
const char* run_time = "";
std::int64_t run_id = 0;

// Whether the catalogue opened was of the version before, moved to this one.
bool moved = false;

// The prepared statements, made once the catalogue is open.
sqlite3_stmt* find_statement = nullptr;
sqlite3_stmt* delete_statements[4] = {};  // a file's names, drum entries, programs; its row
sqlite3_stmt* insert_file_statement = nullptr;
sqlite3_stmt* replace_file_statement = nullptr;
sqlite3_stmt* finish_file_statement = nullptr;
sqlite3_stmt* touch_file_statement = nullptr;
sqlite3_stmt* next_file_statement = nullptr;
sqlite3_stmt* insert_run_statement = nullptr;
sqlite3_stmt* update_run_statement = nullptr;

// The system's reasons for a write that found no room: a full disk, a quota, a file-size limit.
bool no_room(int system_error)
{
    return system_error == ENOSPC || system_error == EFBIG || system_error == EDQUOT;
}

// Says on standard error what the database answered, with the system's reason where a call
// to the system failed (a file too large, a disk full, a file it may not write), and answers
// false.
bool failed(const char* what)
{
    int system_error = db != nullptr ? sqlite3_system_errno(db) : 0;
    const int code = db != nullptr ? sqlite3_errcode(db) & 0xFF : SQLITE_NOMEM;
    const bool io = code == SQLITE_IOERR || code == SQLITE_FULL;
    // SQLite may lose the system's reason for a failed write before it can be asked for it.
    if (io && system_error == 0) system_error = room_error(db_path);
    if (code == SQLITE_FULL || (io && no_room(system_error)))
        (void)std::fprintf(stderr, "pcgdump: %s: %s: no room left (%s)\n", shown_text(db_path).text,
                           what, std::strerror(system_error != 0 ? system_error : ENOSPC));
    else if (io && system_error != 0)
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
    {"programs", &program_record_layout, 7},  // and sound_sha256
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

// Appends a table's field columns to the schema where its marker stood: in the table, each a
// comma, a new line, its quoted name and type; in its text view, each a comma, a new line and
// its quoted name, a BLOB as its hexadecimal text under the same name.
void append_field_columns(SqlText& sql, const TableInfo& info, bool as_text)
{
    visit_columns(*info.layout, zero_record, [&sql, as_text](const Column& c) {
        char name[128];
        const std::size_t length = column_name(name, sizeof name, c.name);
        if (length >= sizeof name) sql.fits = false;
        if (!as_text) {
            append(sql, ",\n    \"");
            append(sql, name);
            append(sql, "\" ");
            append(sql, sql_type(c.type));
            return;
        }
        append(sql, ",\n       ");
        if (c.type == ColumnType::blob) append(sql, "hex(");
        append(sql, "\"");
        append(sql, name);
        append(sql, "\"");
        if (c.type == ColumnType::blob) {
            append(sql, ") AS \"");
            append(sql, name);
            append(sql, "\"");
        }
    });
}

// Makes the schema's text: schema.sql with each table's field columns where its "-- fields of"
// line stands, and again in its text view where its "-- fields of ... as text" line stands.
// Answers false when it does not fit its buffer, which every test would have shown.
bool make_schema_text()
{
    SqlText sql{schema_text, sizeof schema_text};
    const char* from = catalogue_schema_sql;
    const char* const marker = "-- fields of ";
    const char* const text_suffix = " as text";
    for (;;) {
        const char* const found = std::strstr(from, marker);
        if (found == nullptr) break;
        // The marker's line goes, with the blanks before it.
        const char* line = found;
        while (line > from && line[-1] == ' ') --line;
        append(sql, from, static_cast<std::size_t>(line - from));
        const char* const table = found + std::strlen(marker);
        const char* const end = std::strchr(table, '\n');
        if (end == nullptr) return false;
        auto table_length = static_cast<std::size_t>(end - table);
        const std::size_t suffix_length = std::strlen(text_suffix);
        const bool as_text = table_length > suffix_length &&
                             std::strncmp(end - suffix_length, text_suffix, suffix_length) == 0;
        if (as_text) table_length -= suffix_length;
        for (const TableInfo& info : tables) {
            if (std::strlen(info.name) == table_length &&
                std::strncmp(info.name, table, table_length) == 0)
                append_field_columns(sql, info, as_text);
        }
        append(sql, "\n");
        from = end + 1;
    }
    append(sql, from);
    return sql.fits;
}

// Answers the columns of a record table's rows, or 0 when there are too many.
int column_count(const TableInfo& info)
{
    int count = 0;
    visit_columns(*info.layout, zero_record, [&count](const Column& /*c*/) { ++count; });
    return info.fixed_columns + count > most_columns ? 0 : info.fixed_columns + count;
}

// Prepares the statement that inserts the rows of a group of a record table, read from the
// table's group table. A row that breaks a constraint rolls the batch back, which the run does
// on any failure anyway; so SQLite keeps no journal of the statement's own to undo it alone.
bool prepare_insert(const TableInfo& info, RecordTable table, sqlite3_stmt** statement)
{
    char sql[256];
    const std::size_t length =
        format_into(sql, sizeof sql, "INSERT OR ROLLBACK INTO %s SELECT * FROM %s", info.name,
                    group_table_name(table));
    return length < sizeof sql && prepare(sql, statement);
}

// ---- The table of columns --------------------------------------------------------------------

// Answers the source of a label kind's texts, in a few words.
const char* label_source(LabelKind kind)
{
    switch (kind) {
    case LabelKind::none: return nullptr;
    case LabelKind::sound: return "the keyboard's sound names";
    case LabelKind::drum_sound: return "the sound number less one in three digits; --- for none";
    case LabelKind::note: return "note names, C-1 upwards, twelve to the octave";
    case LabelKind::pan: return "pan positions as the report shows them";
    case LabelKind::ex_code: return "the drum's EX codes";
    case LabelKind::cd_pair: return "the output pair, C then D";
    case LabelKind::outputs: return "the oscillator's output pair as the report shows it";
    case LabelKind::osc_mode: return "Single or Double";
    case LabelKind::effect: return "the keyboard's effect names";
    case LabelKind::mod_source: return "the modulation sources' names";
    case LabelKind::mg_wave: return "the modulation generator's wave names";
    case LabelKind::on_off: return "ON or OFF";
    case LabelKind::sync: return "the modulation generator's sync modes";
    case LabelKind::kbd_track_low:
    case LabelKind::kbd_track_high: return "the keyboard tracking modes";
    case LabelKind::mono_poly: return "Mono or Poly";
    case LabelKind::hold: return "On or Off";
    case LabelKind::time_sign: return "0, + or -";
    }
    return nullptr;
}

// Writes a column's unit or range at `to`; answers null for a column that has none.
const char* column_range(const Column& c, char* to, std::size_t room)
{
    if (c.label) return nullptr;
    if (c.part != nullptr) {
        switch (c.part->kind) {
        case PartKind::flag: return "0 or 1";
        case PartKind::sign: return "0, + or -";
        default: (void)format_into(to, room, "0 to %d", c.part->mask); return to;
        }
    }
    const Field& f = *c.field;
    if (c.type == ColumnType::blob) {
        (void)format_into(to, room, "%d bytes", f.width);
        return to;
    }
    if (c.type == ColumnType::text) {
        (void)format_into(to, room, "up to %d characters", f.width);
        return to;
    }
    if (f.label == LabelKind::drum_sound && std::strcmp(c.name.field, "sound") == 0)
        return "0 to 65534; NULL for no sound";
    switch (f.type) {
    case FieldType::s8: return "-128 to 127";
    case FieldType::u16le: return "0 to 65535";
    case FieldType::s16le: return "-32768 to 32767";
    case FieldType::s32le: return "-2147483648 to 2147483647";
    default: break;
    }
    (void)format_into(to, room, "0 to %d", f.mask);
    return to;
}

// The columns before the fields, which no field of the model describes.
struct FixedColumn {
    const char* table;
    const char* column;
    const char* meaning;
    const char* range;
};

constexpr FixedColumn fixed_columns[] = {
    {"names", "file_id", "the file's row in files", nullptr},
    {"names", "index", "the record's place in its section", "from 0"},
    {"names", "program", "the program number the report prints for the record",
     "D11 to D88, Dr7..."},
    {"names", "raw", "the record's bytes", "10 bytes"},
    {"names", "sha256", "the SHA-256 digest of the record's bytes", "32 bytes"},
    {"drum_entries", "file_id", "the file's row in files", nullptr},
    {"drum_entries", "index", "the entry's place in its section", "from 0"},
    {"drum_entries", "kit", "the drum kit that holds the entry", "Dr7, Dr8..."},
    {"drum_entries", "slot", "the entry's place in its kit", "0 to 59"},
    {"drum_entries", "raw", "the entry's bytes", "15 bytes"},
    {"drum_entries", "sha256", "the SHA-256 digest of the entry's bytes", "32 bytes"},
    {"programs", "file_id", "the file's row in files", nullptr},
    {"programs", "index", "the record's place in its section", "from 0"},
    {"programs", "program", "the program number, repeating every eight records past D88",
     "D11 to D88, Dr7..."},
    {"programs", "kind", "what the record holds", "single, double or drum"},
    {"programs", "raw", "the record's bytes", "240 bytes"},
    {"programs", "sha256", "the SHA-256 digest of the record's bytes", "32 bytes"},
    {"programs", "sound_sha256", "the SHA-256 digest of the record's bytes after its name",
     "32 bytes"},
};

// Writes one row of the table of columns; a null range or source is NULL.
bool add_column_row(sqlite3_stmt* statement, const char* table, const char* column,
                    const char* meaning, const char* range, const char* source)
{
    (void)sqlite3_bind_text(statement, 1, table, -1, SQLITE_STATIC);
    (void)sqlite3_bind_text(statement, 2, column, -1, SQLITE_TRANSIENT);
    (void)sqlite3_bind_text(statement, 3, meaning, -1, SQLITE_TRANSIENT);
    (void)sqlite3_bind_text(statement, 4, range, -1, SQLITE_TRANSIENT);
    (void)sqlite3_bind_text(statement, 5, source, -1, SQLITE_STATIC);
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    (void)sqlite3_reset(statement);
    return done;
}

// Writes what a field column means at `to`: the field's or part's description, said of its
// label or its bytes where the column holds those.
void column_meaning(const Column& c, char* to, std::size_t room)
{
    const char* const described = c.part != nullptr ? c.part->description : c.field->description;
    if (c.label)
        (void)format_into(to, room, "the report's label of: %s", described);
    else if (std::strcmp(c.name.suffix, "raw") == 0)
        (void)format_into(to, room, "the bytes of: %s", described);
    else if (std::strcmp(c.name.field, "sound") == 0)
        (void)format_into(to, room, "the sound number as the report shows it; NULL for no sound");
    else
        (void)format_into(to, room, "%s", described);
}

// Fills the table of columns: the fixed ones, then each field column as the walk names it.
bool describe_columns()
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO columns VALUES (?, ?, ?, ?, ?)", -1, &statement,
                           nullptr) != SQLITE_OK)
        return false;
    bool ok = true;
    for (const FixedColumn& c : fixed_columns)
        ok = add_column_row(statement, c.table, c.column, c.meaning, c.range, nullptr) && ok;
    for (const TableInfo& info : tables) {
        visit_columns(*info.layout, zero_record, [statement, &ok, &info](const Column& c) {
            char name[128];
            (void)column_name(name, sizeof name, c.name);
            char meaning[256];
            column_meaning(c, meaning, sizeof meaning);
            char range[64];
            const LabelKind kind = c.part != nullptr ? c.part->label : c.field->label;
            ok = add_column_row(statement, info.name, name, meaning,
                                column_range(c, range, sizeof range),
                                c.label ? label_source(kind) : nullptr) &&
                 ok;
        });
    }
    (void)sqlite3_finalize(statement);
    return ok;
}

// ---- Opening ----------------------------------------------------------------------------------

// Writes the catalogue row, which names the tool and holds its schema.
bool write_catalogue_row()
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "INSERT INTO catalogue VALUES (?, ?)", -1, &statement, nullptr) !=
        SQLITE_OK)
        return false;
    (void)sqlite3_bind_text(statement, 1, "pcgdump " PCGDUMP_VERSION, -1, SQLITE_STATIC);
    (void)sqlite3_bind_text(statement, 2, schema_text, -1, SQLITE_STATIC);
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    (void)sqlite3_finalize(statement);
    return done;
}

// Makes the catalogue's tables in the empty database, inside the open transaction.
bool make_catalogue()
{
    if (!execute(schema_text) || !write_catalogue_row() || !describe_columns())
        return failed("cannot make the catalogue");
    return true;
}

// Answers the UTF-8 form of bytes for display, as the JSON document shows a path: its UTF-8
// kept, each byte of an invalid sequence as U+FFFD, in a buffer of this routine's own; at most
// 4096 bytes are shown.
const char* utf8_display(const char* text, std::size_t length, int& display_length)
{
    static char display[3 * 4096 + 1];
    char* to = display;
    // NOLINTNEXTLINE(*-reinterpret-cast): the text's characters are read as the bytes they are
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + length;
    while (p < end && to + utf8_most < display + sizeof display) to = utf8_put_repaired(to, p, end);
    *to = '\0';
    display_length = static_cast<int>(to - display);
    return display;
}

// Moves a catalogue of version 1, whose rows were keyed by the path as typed, to this version,
// inside the open transaction: its files keep their rows and ids, keyed by their absolute
// paths (a relative one taken from the run's folder; two rows that come to one path become
// one), and are marked to be read again, since the record tables are made anew.
bool move_from_version_1()
{
    sqlite3_stmt* old_rows = nullptr;
    // A version-1 catalogue has these columns; one without them is not one.
    if (sqlite3_prepare_v2(db,
                           "SELECT file_id, path, path_text, mtime_ns, sha256, status, message "
                           "FROM files ORDER BY file_id",
                           -1, &old_rows, nullptr) != SQLITE_OK)
        return refused("a catalogue of version 1 whose tables differ from that version's");
    (void)sqlite3_finalize(old_rows);
    old_rows = nullptr;
    if (!execute("DROP VIEW IF EXISTS program_paths; DROP VIEW IF EXISTS shared_programs; "
                 "DROP VIEW IF EXISTS damaged_files; DROP TABLE IF EXISTS names; "
                 "DROP TABLE IF EXISTS drum_entries; DROP TABLE IF EXISTS programs; "
                 "DROP TABLE catalogue; ALTER TABLE files RENAME TO files_of_version_1") ||
        !make_catalogue())
        return failed("cannot move the catalogue to this version");
    sqlite3_stmt* insert = nullptr;
    const bool prepared =
        sqlite3_prepare_v2(db,
                           "SELECT file_id, path, path_text, mtime_ns, sha256, status, message "
                           "FROM files_of_version_1 ORDER BY file_id",
                           -1, &old_rows, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "INSERT OR IGNORE INTO files (file_id, path, path_bytes, given_path, "
                           "size, mtime_ns, sha256, status, message, first_seen, last_seen, "
                           "bytes_changed) VALUES (?, ?, ?, ?, -1, ?, ?, ?, ?, ?1000, ?1000, "
                           "?1000)",
                           -1, &insert, nullptr) == SQLITE_OK;
    bool ok = prepared;
    while (ok && sqlite3_step(old_rows) == SQLITE_ROW) {
        const auto* const path = static_cast<const char*>(sqlite3_column_blob(old_rows, 1));
        const auto length = static_cast<std::size_t>(sqlite3_column_bytes(old_rows, 1));
        char key[4096];
        char given[4096];
        if (path == nullptr || length >= sizeof given) continue;
        std::memcpy(given, path, length);
        given[length] = '\0';
        const std::size_t key_length = absolute_path(given, key, sizeof key);
        if (key_length == 0) continue;
        int shown_length = 0;
        const char* const shown = utf8_display(key, key_length, shown_length);
        (void)sqlite3_bind_int64(insert, 1, sqlite3_column_int64(old_rows, 0));
        (void)sqlite3_bind_text(insert, 2, shown, shown_length, SQLITE_TRANSIENT);
        (void)sqlite3_bind_blob(insert, 3, key, static_cast<int>(key_length), SQLITE_STATIC);
        (void)sqlite3_bind_value(insert, 4, sqlite3_column_value(old_rows, 2));
        for (int column = 3; column <= 6; ++column)
            (void)sqlite3_bind_value(insert, column + 2, sqlite3_column_value(old_rows, column));
        (void)sqlite3_bind_text(insert, 1000, run_time, -1, SQLITE_STATIC);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        (void)sqlite3_reset(insert);
    }
    (void)sqlite3_finalize(insert);
    (void)sqlite3_finalize(old_rows);
    if (!ok || !execute("DROP TABLE files_of_version_1"))
        return failed("cannot move the catalogue to this version");
    moved = true;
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
// empty and moving it from the version before; all of it in one transaction that holds the
// database's write lock, so that two runs making one new catalogue at once make it once.
bool check_in_transaction()
{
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
    const bool has_catalogue =
        query_integer(
            "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = "
            "'catalogue'",
            0, ok) == 1;
    if (!ok) return failed("cannot be read");
    if (!has_catalogue) return refused("an SQLite database, but not a catalogue of pcgdump's");
    if (version == 1) return move_from_version_1();
    if (version != catalogue_version) {
        char why[160];
        (void)format_into(why, sizeof why,
                          "a catalogue of pcgdump's version %d; this pcgdump reads and writes "
                          "version %d",
                          static_cast<int>(version), catalogue_version);
        return refused(why);
    }
    if (!schema_matches(ok)) {
        if (!ok) return failed("cannot be read");
        return refused("a catalogue whose columns differ from those this pcgdump writes");
    }
    return true;
}

// Checks the open database, making or moving it as needed, and commits what that wrote.
bool check_or_make()
{
    // A file the run may not write is refused before anything reads it, since reading a
    // catalogue in WAL mode leaves files beside it.
    if (sqlite3_db_readonly(db, "main") == 1) return refused("the database cannot be written");
    // Pages of 16 KiB hold a program row many times over and halve the writes of smaller ones.
    // Pages of 64 KiB spare a run of copies of one bank a tenth, but cost a run of different
    // banks more than that: the index of the programs' digests then takes its rows all over,
    // and each page it changes is four times the bytes to log. The size counts only in a
    // database with no table yet.
    if (!execute("PRAGMA page_size = 16384")) return failed("cannot be read");
    if (!execute("BEGIN IMMEDIATE")) {
        if (sqlite3_errcode(db) == SQLITE_NOTADB) return refused("not an SQLite database");
        return failed("cannot be written");
    }
    if (!check_in_transaction()) return false;  // the transaction goes as the catalogue closes
    return execute("COMMIT") || failed("cannot be written");
}

}  // namespace

bool open_catalogue(const char* path, const char* now)
{
    db_path = path;
    run_time = now;
    run_id = 0;
    moved = false;
    if (!make_schema_text()) return failed("the schema does not fit its buffer");
    // Two threads speak to SQLite, each through a connection of its own: this one, and the one
    // that writes the log back. Its allocations need no counting.
    (void)sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
    (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path, &db, flags, nullptr) != SQLITE_OK) {
        (void)failed("cannot open");
        (void)sqlite3_close(db);
        db = nullptr;
        return false;
    }
    (void)sqlite3_extended_result_codes(db, 1);
    // Another program reading or writing the catalogue (the sqlite3 shell) is waited for.
    (void)sqlite3_busy_timeout(db, 60000);
    if (!check_or_make()) {
        (void)close_catalogue();
        return false;
    }
    // The cache stays small whatever the database's size, so that the run's memory is flat. A
    // write-ahead log: a run killed at any moment leaves the catalogue as its last commit left
    // it, and commits need no sync of their own. The run's own writes keep the records with
    // their files (a record is written only under the row of its file, written in the same
    // batch, and the trigger takes a file's records with it), so SQLite need not check the
    // foreign keys: with the check, an insert of many rows would keep a statement journal,
    // written to a file of its own, which would cost more than the rows shared statements save.
    // The log is written back into the database each time it holds about 32 MiB of pages,
    // whatever their size (16 KiB in a catalogue this tool made, 4 KiB in one made otherwise).
    bool asked = true;
    const std::int64_t page_size = query_integer("PRAGMA page_size", 0, asked);
    char checkpoint[64];
    (void)format_into(checkpoint, sizeof checkpoint, "PRAGMA wal_autocheckpoint = %d",
                      static_cast<int>(page_size > 0 ? (32 << 20) / page_size : 2048));
    if (!asked || !execute("PRAGMA cache_size = -6144") || !execute("PRAGMA journal_mode = WAL") ||
        !execute(checkpoint) || !execute("PRAGMA synchronous = NORMAL") ||
        !execute("PRAGMA foreign_keys = OFF")) {
        (void)failed("cannot be written");
        (void)close_catalogue();
        return false;
    }
    // The log is written back on a thread of its own, as the run commits, when the catalogue
    // is a file; the run writes it back itself when the log grows past a few write-backs' worth,
    // so that the log starts again from its beginning.
    const char* const file = sqlite3_db_filename(db, "main");
    background_checkpoints = file != nullptr && *file != '\0' && start_checkpoints(file);
    if (background_checkpoints) {
        log_frames = 0;
        (void)sqlite3_wal_hook(db, log_grown, nullptr);
    }
    for (int i = 0; i < 3; ++i) insert_columns[i] = column_count(tables[i]);
    if (insert_columns[0] == 0 || insert_columns[1] == 0 || insert_columns[2] == 0 ||
        !add_group_tables(db, insert_columns)) {
        (void)failed("cannot be used");
        (void)close_catalogue();
        return false;
    }
    const bool prepared =
        prepare("SELECT file_id, size, mtime_ns, status, sha256 FROM files WHERE path_bytes = ?",
                &find_statement) &&
        prepare("DELETE FROM names WHERE file_id = ?", &delete_statements[0]) &&
        prepare("DELETE FROM drum_entries WHERE file_id = ?", &delete_statements[1]) &&
        prepare("DELETE FROM programs WHERE file_id = ?", &delete_statements[2]) &&
        prepare("DELETE FROM files WHERE file_id = ?", &delete_statements[3]) &&
        prepare(
            "INSERT INTO files (path, path_bytes, given_path, size, mtime_ns, sha256, status, "
            "message, names_offset, names_size, names_count, drums_offset, drums_size, "
            "drums_count, programs_offset, programs_size, programs_count, first_seen, "
            "last_seen, bytes_changed) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, "
            "?17, ?18, ?18, ?18)",
            &insert_file_statement) &&
        prepare(
            "UPDATE files SET path = ?1, path_bytes = ?2, given_path = ?3, size = ?4, "
            "mtime_ns = ?5, sha256 = ?6, status = ?7, message = ?8, names_offset = ?9, "
            "names_size = ?10, names_count = ?11, drums_offset = ?12, drums_size = ?13, "
            "drums_count = ?14, programs_offset = ?15, programs_size = ?16, "
            "programs_count = ?17, last_seen = ?18, bytes_changed = ?18, names_read = NULL, "
            "names_complete = NULL, drums_read = NULL, drums_complete = NULL, "
            "programs_read = NULL, programs_complete = NULL WHERE file_id = ?19",
            &replace_file_statement) &&
        prepare(
            "UPDATE files SET status = ?2, message = ?3, names_read = ?4, "
            "names_complete = ?5, drums_read = ?6, drums_complete = ?7, programs_read = ?8, "
            "programs_complete = ?9 WHERE file_id = ?1",
            &finish_file_statement) &&
        prepare(
            "UPDATE files SET given_path = ?2, size = ?3, mtime_ns = ?4, last_seen = ?5 "
            "WHERE file_id = ?1",
            &touch_file_statement) &&
        prepare_insert(tables[0], RecordTable::names, &inserts[0]) &&
        prepare_insert(tables[1], RecordTable::drum_entries, &inserts[1]) &&
        prepare_insert(tables[2], RecordTable::programs, &inserts[2]) &&
        prepare(
            "SELECT file_id, path_bytes, given_path, size, mtime_ns FROM files "
            "WHERE file_id > ? ORDER BY file_id LIMIT 1",
            &next_file_statement) &&
        prepare(
            "INSERT INTO runs (started, ended, files, added, changed, unchanged, removed, "
            "damaged, new_damage) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
            &insert_run_statement) &&
        prepare(
            "UPDATE runs SET ended = ?2, files = ?3, added = ?4, changed = ?5, "
            "unchanged = ?6, removed = ?7, damaged = ?8, new_damage = ?9 "
            "WHERE run_id = ?1",
            &update_run_statement);
    if (!prepared) {
        (void)failed("cannot be used");
        (void)close_catalogue();
        return false;
    }
    return true;
}

bool catalogue_was_moved() { return moved; }

bool close_catalogue()
{
    if (db == nullptr) return true;
    sqlite3_stmt** const slots[] = {
        &find_statement,         &delete_statements[0],  &delete_statements[1],
        &delete_statements[2],   &delete_statements[3],  &insert_file_statement,
        &replace_file_statement, &finish_file_statement, &touch_file_statement,
        &next_file_statement,    &insert_run_statement,  &update_run_statement,
    };
    for (sqlite3_stmt** slot : slots) {
        (void)sqlite3_finalize(*slot);
        *slot = nullptr;
    }
    // Rows still waiting go with the batch they were part of.
    drop_row_groups();
    for (RowGroup*& group : filling) group = nullptr;
    rows_failed = false;
    for (sqlite3_stmt*& insert : inserts) {
        (void)sqlite3_finalize(insert);
        insert = nullptr;
    }
    // The other connection goes first, so that this one, the last, writes the log back as it
    // closes, and removes it.
    if (background_checkpoints) stop_checkpoints();
    background_checkpoints = false;
    // An open batch goes: only a commit makes a file's rows the catalogue's.
    if (sqlite3_get_autocommit(db) == 0) (void)execute("ROLLBACK");
    const bool closed = sqlite3_close(db) == SQLITE_OK;
    if (!closed) (void)failed("cannot be closed");
    db = nullptr;
    return closed;
}

bool begin_batch() { return execute("BEGIN IMMEDIATE") || failed("cannot be written"); }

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
    return done;
}

// Binds a path's bytes as UTF-8 text, through the display form.
void bind_path_text(sqlite3_stmt* statement, int parameter, PathBytes path)
{
    int length = 0;
    const char* const text = utf8_display(path.bytes, path.length, length);
    (void)sqlite3_bind_text(statement, parameter, text, length, SQLITE_TRANSIENT);
}

// Binds a message as UTF-8 text, or NULL for none.
void bind_message(sqlite3_stmt* statement, int parameter, const char* message)
{
    if (message == nullptr) return;
    int length = 0;
    const char* const text = utf8_display(message, std::strlen(message), length);
    (void)sqlite3_bind_text(statement, parameter, text, length, SQLITE_TRANSIENT);
}

// Inserts a group's rows, which the statement reads from the group's table.
bool insert_group(const RowGroup& group)
{
    const auto which = static_cast<int>(group.table);
    for (int r = 0; r < group.count; ++r) {
        const RecordRow& row = group.rows[r];
        // No record comes near: a program's row has fewer than 200 values and some hundreds
        // of bytes of text.
        if (!row.fits || row.value_count != insert_columns[which]) {
            rows_failed = true;
            return failed("a record's row does not fit its buffer");
        }
    }
    read_group(&group);
    const bool inserted = step_done(inserts[which], true);
    read_group(nullptr);
    if (!inserted) rows_failed = true;
    return inserted;
}

// Inserts the oldest group handed over, once its values are made; answers false when it could
// not be written, or when an earlier group could not.
bool insert_oldest()
{
    if (rows_failed) return false;
    RowGroup* const group = oldest_made();
    if (group == nullptr) return true;
    const bool inserted = insert_group(*group);
    release(*group);
    return inserted;
}

// Inserts every row still waiting, before anything else is written or the batch commits.
bool insert_all_waiting()
{
    if (rows_failed) return false;
    for (RowGroup*& group : filling) {
        if (group == nullptr) continue;
        hand_over(*group);
        group = nullptr;
    }
    for (;;) {
        RowGroup* const group = oldest_made();
        if (group == nullptr) return true;
        const bool inserted = insert_group(*group);
        release(*group);
        if (!inserted) return false;
    }
}

}  // namespace

bool commit_batch()
{
    if (!insert_all_waiting() || !(execute("COMMIT") || failed("cannot be written"))) return false;
    if (background_checkpoints && log_frames >= log_restart_frames) {
        wait_for_checkpoints();
        (void)sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } else if (background_checkpoints && log_frames >= log_checkpoint_frames) {
        request_checkpoint();
    }
    return true;
}

bool find_file(PathBytes key, StoredFile& stored)
{
    stored = StoredFile{};
    (void)sqlite3_bind_blob(find_statement, 1, key.bytes, static_cast<int>(key.length),
                            SQLITE_STATIC);
    const int step = sqlite3_step(find_statement);
    if (step == SQLITE_ROW) {
        stored.file_id = sqlite3_column_int64(find_statement, 0);
        stored.stamp.size = sqlite3_column_int64(find_statement, 1);
        stored.stamp.mtime_ns = sqlite3_column_int64(find_statement, 2);
        stored.status = sqlite3_column_int(find_statement, 3);
        const void* const digest = sqlite3_column_blob(find_statement, 4);
        if (digest != nullptr &&
            sqlite3_column_bytes(find_statement, 4) == static_cast<int>(digest_size)) {
            std::memcpy(stored.digest, digest, digest_size);
            stored.hashed = true;
        }
    }
    (void)sqlite3_reset(find_statement);
    if (step != SQLITE_ROW && step != SQLITE_DONE) return failed("cannot be read");
    return true;
}

bool delete_file(std::int64_t file_id)
{
    if (!insert_all_waiting()) return false;
    (void)sqlite3_bind_int64(delete_statements[3], 1, file_id);
    return step_done(delete_statements[3]);
}

std::int64_t write_file(const FileRow& row)
{
    if (!insert_all_waiting()) return 0;
    if (row.file_id != 0) {
        // The records go, to be written anew; the row keeps its id.
        for (int i = 0; i < 3; ++i) {
            (void)sqlite3_bind_int64(delete_statements[i], 1, row.file_id);
            if (!step_done(delete_statements[i])) return 0;
        }
    }
    sqlite3_stmt* const s = row.file_id != 0 ? replace_file_statement : insert_file_statement;
    bind_path_text(s, 1, row.key);
    (void)sqlite3_bind_blob(s, 2, row.key.bytes, static_cast<int>(row.key.length), SQLITE_STATIC);
    bind_path_text(s, 3, row.given);
    (void)sqlite3_bind_int64(s, 4, row.stamp.size);
    (void)sqlite3_bind_int64(s, 5, row.stamp.mtime_ns);
    if (row.hashed)
        (void)sqlite3_bind_blob(s, 6, row.digest, static_cast<int>(digest_size), SQLITE_STATIC);
    (void)sqlite3_bind_int(s, 7, row.status);
    bind_message(s, 8, row.message);
    if (row.is_pcg) {
        for (int i = 0; i < 3; ++i) {
            const PcgSection section = pcg_section(row.header, section_entries[i]);
            (void)sqlite3_bind_int64(s, 9 + 3 * i, section.offset);
            (void)sqlite3_bind_int64(s, 10 + 3 * i, section.size);
            (void)sqlite3_bind_int64(s, 11 + 3 * i,
                                     section_count(section, section_record_sizes[i]));
        }
    }
    (void)sqlite3_bind_text(s, 18, run_time, -1, SQLITE_STATIC);
    if (row.file_id != 0) {
        (void)sqlite3_bind_int64(s, 19, row.file_id);
        return step_done(s) ? row.file_id : 0;
    }
    if (!step_done(s)) return 0;
    return sqlite3_last_insert_rowid(db);
}

bool finish_file(std::int64_t file_id, const FileRow& row)
{
    // The file's last records go in first.
    if (!insert_all_waiting()) return false;
    sqlite3_stmt* const s = finish_file_statement;
    (void)sqlite3_bind_int64(s, 1, file_id);
    (void)sqlite3_bind_int(s, 2, row.status);
    bind_message(s, 3, row.message);
    if (row.is_pcg) {
        const SectionFacts* const sections[] = {&row.names, &row.drums, &row.programs};
        for (int i = 0; i < 3; ++i) {
            (void)sqlite3_bind_int(s, 4 + 2 * i, sections[i]->read);
            (void)sqlite3_bind_int(s, 5 + 2 * i, sections[i]->complete ? 1 : 0);
        }
    }
    return step_done(s);
}

bool touch_file(std::int64_t file_id, PathBytes given, const FileStamp& stamp)
{
    sqlite3_stmt* const s = touch_file_statement;
    (void)sqlite3_bind_int64(s, 1, file_id);
    bind_path_text(s, 2, given);
    (void)sqlite3_bind_int64(s, 3, stamp.size);
    (void)sqlite3_bind_int64(s, 4, stamp.mtime_ns);
    (void)sqlite3_bind_text(s, 5, run_time, -1, SQLITE_STATIC);
    return step_done(s, true);
}

bool insert_record(RecordTable table, std::int64_t file_id, std::int32_t index,
                   const std::uint8_t* record)
{
    if (rows_failed) return false;
    const auto which = static_cast<int>(table);
    // The sections are read one after another: the last group of the section before is handed
    // over as the next section's first record comes, and made while that section is read.
    for (int other = 0; other < 3; ++other) {
        if (other == which || filling[other] == nullptr) continue;
        hand_over(*filling[other]);
        filling[other] = nullptr;
    }
    RowGroup*& group = filling[which];
    if (group == nullptr) {
        // With every group in use, the oldest handed over is written first.
        for (group = free_row_group(); group == nullptr; group = free_row_group())
            if (!insert_oldest()) return false;
        group->table = table;
    }
    RecordRow& row = group->rows[group->count++];
    // The row's values are read from its own copy of the record, which lasts until the insert.
    std::memcpy(row.record, record, static_cast<std::size_t>(tables[which].layout->size));
    row.table = table;
    row.file_id = file_id;
    row.index = index;
    if (group->count == rows_per_group) {
        hand_over(*group);
        group = nullptr;
    }
    return true;
}

bool each_file(bool (*visit)(PathBytes key, PathBytes given, const FileStamp& stamp,
                             std::int64_t file_id))
{
    static char key[8192];
    static char given[8192];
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
        const bool fits = length >= 0 && static_cast<std::size_t>(length) < sizeof key;
        if (fits && bytes != nullptr) std::memcpy(key, bytes, static_cast<std::size_t>(length));
        const int given_length = sqlite3_column_bytes(next_file_statement, 2);
        const unsigned char* const given_text = sqlite3_column_text(next_file_statement, 2);
        const bool given_fits =
            given_length >= 0 && static_cast<std::size_t>(given_length) < sizeof given;
        if (given_fits && given_text != nullptr)
            std::memcpy(given, given_text, static_cast<std::size_t>(given_length));
        FileStamp stamp;
        stamp.size = sqlite3_column_int64(next_file_statement, 3);
        stamp.mtime_ns = sqlite3_column_int64(next_file_statement, 4);
        (void)sqlite3_reset(next_file_statement);
        // A path too long for any system call cannot name a file that is still there.
        if (!fits || !given_fits) continue;
        key[length] = '\0';
        given[given_length] = '\0';
        if (!visit(PathBytes{key, static_cast<std::size_t>(length)},
                   PathBytes{given, static_cast<std::size_t>(given_length)}, stamp, after))
            return false;
    }
}

bool record_run(const RunCounts& counts, const char* ended)
{
    sqlite3_stmt* const s = run_id == 0 ? insert_run_statement : update_run_statement;
    if (run_id == 0)
        (void)sqlite3_bind_text(s, 1, run_time, -1, SQLITE_STATIC);
    else
        (void)sqlite3_bind_int64(s, 1, run_id);
    if (ended != nullptr) (void)sqlite3_bind_text(s, 2, ended, -1, SQLITE_TRANSIENT);
    const long values[] = {counts.files,   counts.added,   counts.changed,   counts.unchanged,
                           counts.removed, counts.damaged, counts.new_damage};
    for (int i = 0; i < 7; ++i) (void)sqlite3_bind_int64(s, 3 + i, values[i]);
    const bool inserting = run_id == 0;
    if (!step_done(s)) return false;
    if (inserting) run_id = sqlite3_last_insert_rowid(db);
    return true;
}

}  // namespace pcgdump
