// The file that pcgdump -r writes, laid out from what the document held: its records are
// spooled to scratch files as they are read, in the order they come, and placed once the whole
// document is known, since only then is it known whether the sections keep their places.
// Memory stays the same whatever the file's size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/pcg_format.h"
#include "revert/file_output.h"

namespace pcgdump {

// The longest remainder a section may have: less than one record.
inline constexpr std::size_t remainder_max = program_record_size;

// What the document said of one section.
struct SectionPlan {
    std::int64_t records = 0;  // records the document held
    std::int64_t read = 0;     // records the file held when the document was made
    bool complete = true;      // whether the document says the file held the whole section
    std::size_t remainder_size = 0;
    std::uint8_t remainder[remainder_max] = {};
};

// The file as the document describes it, beside the records.
struct FilePlan {
    std::uint8_t header[pcg_header_size] = {};
    std::int64_t size = 0;
    SectionPlan sections[3];
    long end_line = 0;  // where the document ended, for the messages about the whole of it
    long end_column = 0;
};

// What laying out the file came to.
enum class LayoutResult : std::uint8_t {
    written,  // the file is in the target
    refused,  // the document cannot be a file; the message names the member
    failed,   // the file could not be written; the message gives the system's reason
    told,     // a scratch file could not be written, and a message said so
};

// Forgets the spools of an earlier run.
void layout_begin();

// Adds a record of a section (0 names, 1 drums, 2 programs) to its spool, and counts it; answers
// false after saying on standard error why it could not.
bool spool_record(FilePlan& plan, int section, const std::uint8_t* record, std::size_t size);

// Adds a run of bytes outside the records, at its offset in the file, to the spool; answers
// false after saying why it could not.
bool spool_outside(std::int64_t offset, const std::uint8_t* bytes, std::size_t size);

// Writes the file into the target: with every section holding as many records as the file
// did, everything stays where it was; otherwise the sections are laid out again in their order
// in the file, back to back from where the first began, and the directory follows. On a
// refusal, `member` is set to the JSON Pointer of the member that causes it and `why` to the
// reason; on a failure, errno is set.
LayoutResult write_file(FilePlan& plan, const OutputTarget& target, const char** member,
                        const char** why);

// Closes the spools.
void layout_end();

}  // namespace pcgdump
