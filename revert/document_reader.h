// The reading of a JSON document into the file it describes: a RapidJSON handler that follows
// the document's shape member by member as the parser streams it, checks each value against its
// field on the field model's tables, gathers each record's fields, and hands every finished
// record on to be spooled.
#pragma once

#include <cstdint>

#include "revert/file_layout.h"
#include "revert/revert.h"

namespace pcgdump {

// What reading a document came to.
enum class ReadResult : std::uint8_t {
    done,     // the document is whole and right; the plan and the spools hold the file
    refused,  // the document is not JSON, not of the schema's shape, or holds a wrong value
    failed,   // the document or a scratch file could not be read or written
};

// Reads the document on the descriptor into the plan and the spools, saying on standard error,
// with `name` for the document, why when it does not come to done; with record_text, the
// records it holds as they were written are taken whole.
ReadResult read_document(int fd, const char* name, FilePlan& plan, RecordText record_text);

}  // namespace pcgdump
