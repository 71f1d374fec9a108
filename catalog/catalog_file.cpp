#include "catalog/catalog_file.h"

#include <cerrno>
#include <cstring>

#include "catalog/file_system.h"
#include "catalog/sha256.h"
#include "format/pcg_format.h"
#include "format/section_reader.h"
#include "output/out_format.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// The report names only the 64 normal programs; the names behind them decide no status.
constexpr std::int32_t listed_names = 64;

// The file's bytes pass through this buffer on their way into the file's digest, and it is
// the stream's buffer for the header's read.
std::uint8_t file_buffer[std::size_t{64} * 1024];

// The report's message for the file, kept for its row: in the report's words, with the path's
// control bytes as '?' as the report shows them.
char message[4096 + 256];

// Keeps the report's message for a file it cannot read, with the system's reason.
void say_unreadable(FileRow& row, int error)
{
    (void)format_into(message, sizeof message, "%s: %s", shown_text(row.path).text,
                      std::strerror(error));
    row.message = message;
    row.status = 1;
}

// Keeps the report's message for a file that is not a PCG file.
void say_not_pcg(FileRow& row)
{
    (void)format_into(message, sizeof message, "%s is not a KORG pcg file",
                      shown_text(row.path).text);
    row.message = message;
    row.status = 1;
}

// Makes the digest of the file's bytes from the start to the end; answers false when a read
// fails, leaving errno set.
bool hash_file(std::FILE* stream, FileRow& row)
{
    if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
    Sha256 digest{};
    sha256_start(digest);
    for (;;) {
        const std::size_t got = std::fread(file_buffer, 1, sizeof file_buffer, stream);
        sha256_add(digest, file_buffer, got);
        if (got < sizeof file_buffer) break;
    }
    if (std::ferror(stream) != 0) return false;
    sha256_end(digest, row.digest);
    row.hashed = true;
    return true;
}

// Writes the rows of one section's records and answers what reading it came to; ok goes false
// when a row cannot be written.
SectionFacts catalogue_section(std::FILE* stream, const FileRow& row, std::int64_t file_id,
                               int entry, RecordTable table, int record_size, bool& ok)
{
    const PcgSection section = pcg_section(row.header, entry);
    SectionFacts facts;
    facts.count = section_count(section, record_size);
    SectionReader reader;
    if (!start_section(reader, stream, section, static_cast<std::size_t>(record_size),
                       facts.count)) {
        facts.complete = false;
        return facts;
    }
    for (std::int32_t index = 0; index < facts.count; ++index) {
        const std::uint8_t* const record = next_record(reader);
        if (record == nullptr) break;
        if (!insert_record(table, file_id, index, record)) {
            ok = false;
            return facts;
        }
        ++facts.read;
    }
    facts.complete = facts.read >= facts.count;
    return facts;
}

}  // namespace

int catalogue_stream(std::FILE* stream, const char* path, std::size_t length)
{
    FileRow row;
    row.path = path;
    row.path_length = length;
    // The stamp of the file as it is read, which the next run compares.
    const PathFacts facts = look_at(stream);
    row.stamp.size = facts.size;
    row.stamp.mtime_ns = facts.mtime_ns;
    // The header's check, in the report's words: a read that failed for a reason other than
    // the end of the file is no verdict on the contents.
    if (!hash_file(stream, row)) {
        say_unreadable(row, errno);
    } else if (is_pcg_file(stream, &row.header) == 0) {
        if (std::ferror(stream) != 0)
            say_unreadable(row, errno);
        else
            say_not_pcg(row);
    } else {
        row.is_pcg = true;
    }
    const std::int64_t file_id = insert_file(row);
    if (file_id == 0) return -1;
    if (!row.is_pcg) return row.status;

    bool ok = true;
    row.names = catalogue_section(stream, row, file_id, names_entry, RecordTable::names,
                                  program_name_size, ok);
    if (ok)
        row.drums = catalogue_section(stream, row, file_id, drums_entry, RecordTable::drum_entries,
                                      drum_entry_size, ok);
    if (ok)
        row.programs = catalogue_section(stream, row, file_id, programs_entry,
                                         RecordTable::programs, program_record_size, ok);
    if (!ok) return -1;
    // The report lists at most 64 names, and only they decide its status.
    const std::int32_t names_wanted =
        row.names.count < listed_names ? row.names.count : listed_names;
    const bool complete =
        row.names.read >= names_wanted && row.drums.complete && row.programs.complete;
    row.status = complete ? 0 : 3;
    return finish_file(file_id, row) ? row.status : -1;
}

int catalogue_file(const char* path, std::size_t length, const FileStamp& seen)
{
    std::FILE* const stream = std::fopen(path, "rb");
    if (stream == nullptr) {
        FileRow row;
        row.path = path;
        row.path_length = length;
        row.stamp = seen;
        say_unreadable(row, errno);
        return insert_file(row) != 0 ? row.status : -1;
    }
    (void)std::setvbuf(stream, nullptr, _IONBF, 0);
    const int status = catalogue_stream(stream, path, length);
    (void)std::fclose(stream);  // only read: closing it can lose nothing
    return status;
}

}  // namespace pcgdump
