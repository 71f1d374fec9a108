// The catalogue's database: its opening, with the check of its version and schema, the batches
// that each file goes into whole, and the statements that read and write its rows. Everything
// that speaks to SQLite is here and in catalog_db.cpp.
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
    std::int64_t size = 0;      // in bytes
    std::int64_t mtime_ns = 0;  // modification time, in nanoseconds since 1970
};

// How reading one section went, as the files table keeps it.
struct SectionFacts {
    std::int32_t count = 0;  // the records the header's size promises
    std::int32_t read = 0;   // the whole records read
    bool complete = true;    // every record promised was read
};

// The row of one file.
struct FileRow {
    const char* path = nullptr;  // as the run reached it
    std::size_t path_length = 0;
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

// Opens the catalogue at path, making it with its schema when the file is missing or empty.
// Refuses, changing nothing, a file that is not an SQLite database, a database that is not a
// catalogue, a catalogue of another version or schema, and one that cannot be written.
bool open_catalogue(const char* path);

// Closes the catalogue; a batch still open is rolled back. Answers false when the database's
// last writes could not be made.
bool close_catalogue();

// Starts a batch of files, the unit that goes into the catalogue whole.
bool begin_batch();

// Writes the batch for good.
bool commit_batch();

// Answers the id of the row of the file at this path, with its stamp and status, or 0 when
// there is none; -1 on an error.
std::int64_t find_file(const char* path, std::size_t length, FileStamp& stamp, int& status);

// Removes the row of a file and the rows of its records.
bool delete_file(std::int64_t file_id);

// Writes the row of a file, as far as its reading has come, and answers its id, or 0.
std::int64_t insert_file(const FileRow& row);

// Writes what the reading of the file's sections came to, with its status and message.
bool finish_file(std::int64_t file_id, const FileRow& row);

// Writes the row of one record: its table's own columns (for programs the label and kind, for
// drum entries the kit and slot), its bytes, their digest, and its fields.
bool insert_record(RecordTable table, std::int64_t file_id, std::int32_t index,
                   const std::uint8_t* record);

// Calls visit(path, length, file_id) for every file row in id order, a few hundred rows at a
// time, so that rows may be removed as it goes; stops when visit answers false.
bool each_file(bool (*visit)(const char* path, std::size_t length, std::int64_t file_id));

}  // namespace pcgdump
