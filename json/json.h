// pcgdump --json: the whole file as one JSON document, streamed as the file is read.
#pragma once

#include "format/selection.h"

namespace pcgdump {

// Prints the JSON document of the file open in pcg_stream, whose header is loaded into
// pcg_header and has the magic, with pcg_path set: the path, the header's directory, and the
// listings the selection chooses, each with every record and field and whether every record
// its section promises was read. Answers exit_complete, or exit_incomplete when a chosen
// listing ended early. Bad files and output errors are the caller's to report.
int write_json(const Selection& selection);

}  // namespace pcgdump
