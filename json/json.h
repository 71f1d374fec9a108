// pcgdump --json: the whole file as one JSON document, streamed as the file is read.
#pragma once

#include "format/section_reader.h"
#include "format/selection.h"

namespace pcgdump {

// Prints the JSON document of the file open in pcg_stream, whose header is loaded into
// pcg_header and has the magic, with pcg_path set: the path, the header's directory, and the
// listings the selection chooses, each with every record and field and whether every record
// its section promises was read. Keeps each listing's outcome in outcome and answers whether
// every chosen listing is complete. Bad files and output errors are the caller's to report.
bool write_json(const Selection& selection, FileOutcome& outcome);

}  // namespace pcgdump
