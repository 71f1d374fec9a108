// The comparison of two PCG files, `pcgdump --diff OLD NEW`: section by section and record by
// record, one line (or one JSON object) for each field whose value differs, in file order.
#pragma once

#include "format/selection.h"

namespace pcgdump {

// Exit statuses of a comparison, as diff and cmp have them.
inline constexpr int diff_same = 0;     // the compared bytes are the same in both files
inline constexpr int diff_differ = 1;   // the files differ
inline constexpr int diff_trouble = 2;  // a file cannot be opened or read, is not a PCG file, or
                                        // the comparison could not be written

// How a comparison is shown, beyond its form: the names of the files in its heading, and the
// sides that git says hold no file at all.
struct DiffRequest {
    const char* old_label = nullptr;  // the old file's name in the heading, or null for its path
    const char* new_label = nullptr;
    bool stat = false;  // a line for each record that changed, and the counts, as text
    // A side that holds no file (git's /dev/null for a file added or deleted) is a bank with no
    // records: every record of the other side is added or removed, and the header and the bytes
    // outside the records are not compared.
    bool old_absent = false;
    bool new_absent = false;
};

// Opens both files for reading, compares the header and the sections the selection chooses,
// prints the changes as text or as a JSON document, and answers diff_same, diff_differ or
// diff_trouble. A file that cannot be opened or is not a PCG file is reported on standard error
// in the report's words; a section that ends early in either file is compared as far as both go
// and said so on standard error, and the answer still tells whether differences were seen.
int diff_paths(const char* old_path, const char* new_path, const Selection& selection, bool as_json,
               const DiffRequest& request = {});

}  // namespace pcgdump
