#include "catalog/catalog_file.h"

#include <cerrno>
#include <cstring>

#include "catalog/file_system.h"
#include "catalog/sha256.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "format/run_status.h"
#include "format/section_printer.h"
#include "format/section_reader.h"
#include "format/section_words.h"
#include "output/out_format.h"
#include "output/terminal.h"

namespace pcgdump {

namespace {

// The file's bytes pass through this buffer on their way into the file's digest.
std::uint8_t file_buffer[std::size_t{64} * 1024];

// The block the sections' records are read into.
SectionBlock catalogue_block;

// The report's messages on the file, kept for its row, in the report's words, each line with
// its line end, which the row leaves off the last.
char message[3 * (sizeof(ShownText) + 128)];

// Answers the kept message for the row: null when there is none, else without its last line
// end.
const char* row_message()
{
    std::size_t length = std::strlen(message);
    if (length == 0) return nullptr;
    if (message[length - 1] == '\n') message[--length] = '\0';
    return message;
}

// Makes the digest of a file's bytes, from the start to the end; answers false when a read
// fails.
bool hash_bytes(std::FILE* stream, FileRow& row)
{
    Sha256 digest{};
    sha256_start(digest);
    std::int64_t offset = 0;
    for (;;) {
        errno = 0;
        const std::size_t got = read_pcg_bytes(stream, offset, file_buffer, sizeof file_buffer);
        if (got == 0 && errno != 0) return false;
        sha256_add(digest, file_buffer, got);
        offset += static_cast<std::int64_t>(got);
        if (got < sizeof file_buffer) break;
    }
    sha256_end(digest, row.digest);
    row.hashed = true;
    return true;
}

// Makes the digest of a file the input layer refused as no PCG file, whose bytes are still
// worth knowing; a file that cannot be opened has none.
void hash_refused(const char* path, FileRow& row)
{
    std::FILE* const stream = open_file_bytes(path);
    if (stream == nullptr) return;
    (void)hash_bytes(stream, row);
    (void)std::fclose(stream);  // only read: closing it can lose nothing
}

// The catalogue as a printer of the file's sections: a row for every record of every section,
// each drum entry at its index in its section. Once a row cannot be written, no more are tried.
class RecordRows : public FormPrinter {
public:
    explicit RecordRows(std::int64_t id) : file_id(id) {}

    void record(const FormSection& section, std::int32_t index, const std::uint8_t* bytes)
    {
        keep(section.number == 0 ? RecordTable::names : RecordTable::programs, index, bytes);
    }

    void entry(std::int32_t index, KitPlace /*place*/, const std::uint8_t* bytes)
    {
        keep(RecordTable::drum_entries, index, bytes);
    }

    static SectionOutcome end_section(const FormSection& /*section*/, const SectionReader& reader)
    {
        return reader.outcome;
    }

    // Answers whether every row so far was written.
    [[nodiscard]] bool written() const { return ok; }

private:
    void keep(RecordTable table, std::int32_t index, const std::uint8_t* bytes)
    {
        if (ok && !insert_record(table, file_id, index, bytes)) ok = false;
    }

    std::int64_t file_id;
    bool ok = true;
};

// Answers the facts the files table keeps of a section's reading.
SectionFacts facts_of(const SectionOutcome& outcome, PcgSection section, int record_size)
{
    SectionFacts facts;
    facts.count = section_count(section, record_size);
    facts.read = outcome.read;
    facts.complete = complete(outcome);
    return facts;
}

// Answers the names' outcome as the report's listing has it: of the normal programs' records
// only, since the names behind them decide no status.
SectionOutcome as_listed(SectionOutcome names)
{
    if (names.wanted > normal_program_count) names.wanted = normal_program_count;
    if (names.read > normal_program_count) names.read = normal_program_count;
    return names;
}

// Answers whether the row's digest is the one the catalogue held.
bool same_bytes(const FileRow& row, const StoredFile& stored)
{
    // A row to be read again (moved from the version before) holds no records to keep.
    return stored.file_id != 0 && stored.stamp.size >= 0 && row.hashed && stored.hashed &&
           std::memcmp(row.digest, stored.digest, digest_size) == 0;
}

// Starts the row of a file to catalogue.
FileRow row_of(const FileTarget& target)
{
    FileRow row;
    row.file_id = target.stored.file_id;
    row.key = target.key;
    row.given = target.path;
    row.stamp = target.seen;
    return row;
}

// Marks the file as the catalogue held it, found again now.
FileResult found_same(const FileTarget& target, const FileRow& row)
{
    FileResult result;
    result.same = true;
    result.status =
        touch_file(target.stored.file_id, target.path, row.stamp) ? target.stored.status : -1;
    return result;
}

}  // namespace

FileResult catalogue_file(const FileTarget& target)
{
    FileRow row = row_of(target);
    const char* const path = target.path.bytes;
    // The input layer judges the file, as it does for the report, in the report's words.
    PcgFile file;
    keep_input_messages(message, sizeof message);
    row.is_pcg = open_pcg_file(file, path, nullptr, 0);
    keep_input_messages(nullptr, 0);
    if (!row.is_pcg) {
        row.status = exit_no_report;
        row.message = row_message();
        if (file.fault == InputFault::not_pcg) hash_refused(path, row);
        close_pcg_file(file);
        if (same_bytes(row, target.stored) && target.stored.status == exit_no_report)
            return found_same(target, row);
        FileResult result;
        result.status = write_file(row) != 0 ? row.status : -1;
        return result;
    }
    const FileResult result = catalogue_stream(file, target);
    close_pcg_file(file);
    return result;
}

FileResult catalogue_stream(const PcgFile& file, const FileTarget& target)
{
    std::FILE* const stream = file.stream;
    const PcgHeader& header = file.header;
    FileRow row = row_of(target);
    row.is_pcg = true;
    row.header = header;
    // The stamp of the file as it is read, which the next run compares.
    const PathFacts facts = look_at(stream);
    row.stamp.size = facts.size;
    row.stamp.mtime_ns = facts.mtime_ns;
    (void)hash_bytes(stream, row);
    if (same_bytes(row, target.stored)) return found_same(target, row);
    FileResult result;
    result.status = -1;
    const std::int64_t file_id = write_file(row);
    if (file_id == 0) return result;

    RecordRows rows(file_id);
    FileOutcome outcome = print_sections(file, Selection{}, catalogue_block, rows);
    if (!rows.written()) return result;
    row.names = facts_of(outcome.names, pcg_section(header, names_entry), program_name_size);
    row.drums = facts_of(outcome.drums, pcg_section(header, drums_entry), drum_entry_size);
    row.programs =
        facts_of(outcome.programs, pcg_section(header, programs_entry), program_record_size);
    // The status and the words are the report's, whose names listing reads 64 names at most.
    outcome.names = as_listed(outcome.names);
    row.status = run_status(complete(outcome), false);
    describe_sections(message, sizeof message, target.path.bytes, header, pcg_file_size(stream),
                      outcome);
    row.message = row_message();
    result.status = finish_file(file_id, row) ? row.status : -1;
    return result;
}

}  // namespace pcgdump
