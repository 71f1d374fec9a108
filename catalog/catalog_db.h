// The catalogue's database: its opening, with the check of its version and schema (and the
// move of a catalogue of the version before to this one), the batches that each file goes into
// whole, and the statements that read and write its rows. Everything that speaks to SQLite is
// here and in catalog_db.cpp.
//
// Every routine that can fail says why on standard error, naming the database, and answers
// false (or 0); the run then stops, and the batch it was writing is rolled back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/pcg_format.h"

namespace pcgdump {

// The size of a SHA-256 digest.
inline constexpr std::size_t digest_size = 32;

// What the catalogue keeps to tell whether a file changed since it was read.
struct FileStamp {
    std::int64_t size = 0;      // in bytes; -1 in a row that must be read again
    std::int64_t mtime_ns = 0;  // modification time, in nanoseconds since 1970
};

// How reading one section went, as the files table keeps it.
struct SectionFacts {
    std::int32_t count = 0;  // the records the header's size promises
    std::int32_t read = 0;   // the whole records read
    bool complete = true;    // every record promised was read
};

// A path as bytes, not necessarily followed by a NUL.
struct PathBytes {
    const char* bytes = nullptr;
    std::size_t length = 0;
};

// What the catalogue holds of a file, as find_file reads it.
struct StoredFile {
    std::int64_t file_id = 0;  // 0 when the catalogue holds no such file
    FileStamp stamp;
    int status = 0;
    bool hashed = false;  // digest holds the hash of the file's bytes as last read
    std::uint8_t digest[digest_size] = {};
};

// The row of one file.
struct FileRow {
    std::int64_t file_id = 0;  // the row to replace, or 0 for a new one
    PathBytes key;             // the absolute path, the row's key
    PathBytes given;           // the path as the run reached it
    FileStamp stamp;
    bool hashed = false;  // the file's bytes could be read whole, and digest holds their hash
    std::uint8_t digest[digest_size] = {};
    int status = 0;                 // the report's exit status
    const char* message = nullptr;  // the report's message on standard error, or null
    bool is_pcg = false;            // the header passed the check; the section columns count
    PcgHeader header{};
    SectionFacts names, drums, programs;
};

// The three record tables.
enum class RecordTable : std::uint8_t { names, drum_entries, programs };

// What one run did, as the runs table keeps it.
struct RunCounts {
    long files = 0;
    long added = 0;
    long changed = 0;
    long unchanged = 0;
    long removed = 0;
    long damaged = 0;
    long new_damage = 0;
};

// Opens the catalogue at path, making it with its schema when the file is missing or empty,
// and moving a catalogue of the version before to this one. Refuses, changing nothing, a file
// that is not an SQLite database, a database that is not a catalogue, a catalogue of another
// version or schema, and one that cannot be written. `now` is the run's time, for the rows.
bool open_catalogue(const char* path, const char* now);

// Answers whether the catalogue opened was of the version before, moved to this one: its rows
// of files are kept, and their records must be read again.
bool catalogue_was_moved();

// Closes the catalogue; a batch still open is rolled back. Answers false when the database's
// last writes could not be made.
bool close_catalogue();

// Starts a batch of files, the unit that goes into the catalogue whole.
bool begin_batch();

// Writes the batch for good.
bool commit_batch();

// Reads what the catalogue holds of the file whose absolute path is key into stored (file_id
// 0 when nothing); answers false on an error.
bool find_file(PathBytes key, StoredFile& stored);

// Removes the row of a file, and with it the rows of its records.
bool delete_file(std::int64_t file_id);

// Writes the row of a file, as far as its reading has come, and answers its id, or 0. A row
// that replaces another keeps its id, and loses its records, which are written anew.
std::int64_t write_file(const FileRow& row);

// Writes what the reading of the file's sections came to, with its status and message.
bool finish_file(std::int64_t file_id, const FileRow& row);

// Marks a file found as it was catalogued: seen now, under this path and stamp.
bool touch_file(std::int64_t file_id, PathBytes given, const FileStamp& stamp);

// Writes the row of one record: its table's own columns (for programs the label and kind, for
// drum entries the kit and slot), its bytes, their digest, and its fields. The row may wait,
// with a few others of its table, to be inserted with them: by finish_file, by the next
// write_file or delete_file, or by commit_batch, whichever comes first, any of which then
// answers a failure to write it.
bool insert_record(RecordTable table, std::int64_t file_id, std::int32_t index,
                   const std::uint8_t* record);

// Calls visit(key, given, stamp, file_id) for every file row in id order, a few hundred rows at
// a time, so that rows may be removed as it goes; stops when visit answers false. key ends
// with a NUL.
bool each_file(bool (*visit)(PathBytes key, PathBytes given, const FileStamp& stamp,
                             std::int64_t file_id));

// Writes the run's row, its counts so far, and when it ended when it has (ended not null).
bool record_run(const RunCounts& counts, const char* ended);

}  // namespace pcgdump
