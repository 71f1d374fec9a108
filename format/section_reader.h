// A section's records read in large blocks: the listings take each record in place from a block
// instead of asking the stream for it, so that a file is read in a few large reads whatever the
// size of its records.
//
// The reader asks the stream for no byte beyond the records the listing will take, and hands
// out only whole records: a read that comes up short, at the end of the file or on an error,
// ends the section after the last whole record, just as reading record by record would. One
// block serves every reader, so memory stays flat whatever the file's size; a new section's
// reader takes it over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "format/pcg_format.h"

namespace pcgdump {

// The block the records are read into, and room for the part of a record a block leaves over.
inline constexpr std::size_t section_block_size = std::size_t{16} * 1024;
inline constexpr std::size_t section_record_max = 256;

struct SectionReader {
    std::FILE* stream = nullptr;
    int descriptor = -1;      // the stream's descriptor, read at offset; -1: read the stream
    std::int64_t offset = 0;  // where in the file the next read starts
    std::size_t record_size = 0;
    std::uint64_t unread = 0;  // bytes of the records to come not yet asked of the stream
    std::size_t next = 0;      // where the next record starts in the block
    std::size_t filled = 0;    // how much of the block holds bytes read
    bool ended = false;        // a read came up short: nothing more is asked of the stream
};

// Readies a reader for the first count records of record_size bytes (at most
// section_record_max) at the start of a section, and moves the stream to that start when there
// is a record to read. Answers false when the seek fails; a count of 0 or less reads nothing.
bool start_section(SectionReader& reader, std::FILE* stream, PcgSection section,
                   std::size_t record_size, std::int32_t count);

// Reads the next block for next_record, keeping the part of a record the last one left over.
// Answers the next whole record, or null when the stream has no more.
const std::uint8_t* refill_section(SectionReader& reader);

// The block's bytes; only the reader's routines write them.
extern std::uint8_t section_block[section_block_size + section_record_max];

// Answers the next record, in place in the block until the next call, or null when the
// section has no more whole records.
inline const std::uint8_t* next_record(SectionReader& reader)
{
    if (reader.filled - reader.next < reader.record_size) return refill_section(reader);
    const std::uint8_t* const record = section_block + reader.next;
    reader.next += reader.record_size;
    return record;
}

}  // namespace pcgdump
