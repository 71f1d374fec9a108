// The dump sequence: open the input through the input layer, print it in the chosen form,
// close it, say what ended early, and answer the exit status.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/options.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"
#include "format/run_status.h"
#include "format/section_reader.h"
#include "format/section_words.h"

namespace pcgdump {

// Dumps an open file (its path and stream set; its header is loaded here), the whole of it in
// one form, and answers the exit status: exit_complete, exit_incomplete, or exit_no_report when
// the file is not a PCG file or cannot be read. Reports the latter two on standard error.
// Output errors are left to the caller.
int dump_file(PcgFile& file, OutputForm form = OutputForm::report);

// Does what the command line asks and answers the exit status.
int run(const Options& options);

}  // namespace pcgdump
