// A section's records read in large blocks, the one way every output form and the comparison
// read a section: each record is taken in place from a block instead of being asked of the
// stream, so that a file is read in a few large reads whatever the size of its records.
//
// The reader asks the stream for no byte beyond the records the caller will take, and hands
// out only whole records: a read that comes up short, at the end of the file or on an error,
// ends the section after the last whole record, and the bytes of the record it cut short stay
// readable. The block lives in storage the caller owns, so that two readers (one for each file
// of a comparison) can be live at once, and memory stays flat whatever the file's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "format/pcg_format.h"
#include "format/selection.h"

namespace pcgdump {

// The block the records are read into, and room for the part of a record a block leaves over.
inline constexpr std::size_t section_block_size = std::size_t{16} * 1024;
inline constexpr std::size_t section_record_max = 256;

// The storage of one reader's block.
struct SectionBlock {
    std::uint8_t bytes[section_block_size + section_record_max];
};

// A block eight times as large, for a reader that goes through whole sections of large files
// with nothing to show of most records: fewer reads of the same bytes.
inline constexpr std::size_t wide_block_size = 8 * section_block_size;
struct WideSectionBlock {
    std::uint8_t bytes[wide_block_size + section_record_max];
};

// How reading a section went, the one answer every form gives about it.
struct SectionOutcome {
    std::int32_t wanted = 0;  // the whole records asked for; 0 for a size of 0 or less
    std::int32_t read = 0;    // the whole records handed out so far
    bool reached = true;      // false when the section's start could not be sought
    bool cut = false;         // a read came up short before every record asked for came
    std::size_t partial = 0;  // the bytes of the record that the short read cut off
};

// Answers whether every record asked for was handed out.
constexpr bool complete(const SectionOutcome& outcome)
{
    return outcome.reached && outcome.read == outcome.wanted;
}

// What a form read of the file's three sections, for the driver's messages and status; a
// section the form does not show keeps shown false.
struct FileOutcome {
    SectionOutcome names, drums, programs;
    bool names_shown = false, drums_shown = false, programs_shown = false;
};

// Answers the outcome of a form, before it reads, that shows what the selection chooses.
constexpr FileOutcome shown_outcome(const Selection& selection)
{
    FileOutcome outcome;
    outcome.names_shown = selection.names;
    outcome.drums_shown = selection.drums;
    outcome.programs_shown = selection.programs;
    return outcome;
}

// Answers whether every section shown was read whole.
constexpr bool complete(const FileOutcome& outcome)
{
    return (!outcome.names_shown || complete(outcome.names)) &&
           (!outcome.drums_shown || complete(outcome.drums)) &&
           (!outcome.programs_shown || complete(outcome.programs));
}

struct SectionReader {
    std::uint8_t* bytes = nullptr;          // the block's storage
    std::size_t room = section_block_size;  // how many bytes one read asks for at most
    int descriptor = -1;  // the stream's descriptor, read at offset; -1: read the stream
    std::FILE* stream = nullptr;
    std::int64_t offset = 0;  // where in the file the next read starts
    std::size_t record_size = 0;
    std::uint64_t unread = 0;  // bytes of the records to come not yet asked of the stream
    std::size_t next = 0;      // where the next record starts in the block
    std::size_t filled = 0;    // how much of the block holds bytes read
    SectionOutcome outcome;
};

// Readies a reader, with its block in storage the caller keeps for as long as the reader is
// used, for the first count records of record_size bytes (at most section_record_max) at the
// start of a section, and seeks that start when there is a record to read. Answers false, with
// outcome.reached false, when the seek fails; a count of 0 or less reads nothing.
bool start_section(SectionReader& reader, SectionBlock& block, std::FILE* stream,
                   PcgSection section, std::size_t record_size, std::int32_t count);
bool start_section(SectionReader& reader, WideSectionBlock& block, std::FILE* stream,
                   PcgSection section, std::size_t record_size, std::int32_t count);

// Goes on, behind the records read so far, with count records of another size: the section's
// tail, the bytes behind its last whole record, is one record of its own size. Reads nothing
// once a read has come up short.
void continue_section(SectionReader& reader, std::size_t record_size, std::int32_t count);

// Reads the next block for next_record, keeping the part of a record the last one left over.
// Answers the next whole record, or null when the stream has no more.
const std::uint8_t* refill_section(SectionReader& reader);

// Answers the next record, in place in the block until the next call, or null when the
// section has no more whole records; then outcome.partial bytes of a cut record lie at
// partial_record.
inline const std::uint8_t* next_record(SectionReader& reader)
{
    if (reader.filled - reader.next < reader.record_size) return refill_section(reader);
    const std::uint8_t* const record = reader.bytes + reader.next;
    reader.next += reader.record_size;
    ++reader.outcome.read;
    return record;
}

// Answers how many whole records the block holds from the next one on, which can be taken
// without a read.
inline std::int32_t records_held(const SectionReader& reader)
{
    return static_cast<std::int32_t>((reader.filled - reader.next) / reader.record_size);
}

// Answers the next record in place, as next_record would, without taking it.
inline const std::uint8_t* record_ahead(const SectionReader& reader)
{
    return reader.bytes + reader.next;
}

// Takes count records that the block holds (at most records_held) at once, as count calls of
// next_record would, for a caller that has looked at them in place.
inline void pass_records(SectionReader& reader, std::int32_t count)
{
    reader.next += static_cast<std::size_t>(count) * reader.record_size;
    reader.outcome.read += count;
}

// Passes over count records (at most those still to come) without reading them, for a caller
// that knows what they hold: those the block holds are taken as pass_records takes them, and
// the stream is not asked for the others, the next read starting behind them.
void skip_records(SectionReader& reader, std::int32_t count);

// Answers the bytes of the record that a short read cut off, outcome.partial of them.
inline const std::uint8_t* partial_record(const SectionReader& reader)
{
    return reader.bytes + reader.next;
}

// Answers how many bytes lie behind a section's last whole record of this size.
constexpr std::size_t section_tail_size(PcgSection section, std::size_t record_size)
{
    return section.size > 0 ? static_cast<std::size_t>(section.size) % record_size : 0;
}

// The bytes behind a section's last whole record, as read_section_tail read them.
struct SectionTail {
    const std::uint8_t* bytes;  // in the reader's block
    std::size_t size;           // how many of them came
    bool whole;                 // all section_tail_size of them came
};

// Reads, behind the count whole records of record_size bytes that the reader has read of a
// section in stream, the bytes behind the last of them, as one record of their own size; with
// no whole record, the section's start is sought first. A short read of them leaves the
// reader's outcome incomplete and hands on the bytes that came.
SectionTail read_section_tail(SectionReader& reader, std::FILE* stream, PcgSection section,
                              std::size_t record_size, std::int32_t count);

}  // namespace pcgdump
