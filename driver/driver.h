// The dump sequence: open the input through the input layer, print it in the chosen form,
// close it, say what ended early, and answer the exit status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/options.h"
#include "format/pcg_format.h"
#include "format/run_status.h"
#include "format/section_reader.h"

namespace pcgdump {

// Dumps the file open in pcg_stream, the whole of it in one form, and answers the exit status:
// exit_complete, exit_incomplete, or exit_no_report when the file is not a PCG file or cannot
// be read. Reports the latter two on standard error. Output errors are left to the caller.
int dump_file(OutputForm form = OutputForm::report);

// Writes into text (room bytes with the NUL) what the report says on standard error of the
// sections shown that did not end whole, a line each, in its words; nothing when all did. The
// catalogue keeps the same words in a file's row.
void describe_sections(char* text, std::size_t room, const char* path, const PcgHeader& header,
                       std::int64_t file_size, const FileOutcome& outcome);

// Does what the command line asks and answers the exit status.
int run(const Options& options);

}  // namespace pcgdump
