// pcgdump -r: a JSON document of the form pcgdump --json writes, turned back into the PCG file
// it describes, with whatever edits were made to it.
#pragma once

#include <cstddef>

namespace pcgdump {

// Exit statuses of pcgdump -r.
inline constexpr int revert_written = 0;  // the file was written
inline constexpr int revert_failed = 1;   // the document could not be read or the file written
inline constexpr int revert_refused = 2;  // the document is not one of a whole file, or is wrong

// Reads the document at doc_path ("-" for standard input) and writes the file to out_path, or
// to standard output when it is nullptr; answers the exit status after saying on standard
// error why nothing was written.
int revert_file(const char* doc_path, const char* out_path);

// Reads a document from the descriptor and writes the file to `out_fd`, a file that can seek,
// from its start; `name` is what messages call the document. For tests and the fuzzer, which
// keep the result in a file of their own.
int revert_into(int doc_fd, const char* name, int out_fd);

}  // namespace pcgdump
