// One file into the catalogue: judged as the report judges it, hashed, and read section by
// section into the rows of its records.
#pragma once

#include <cstdio>

#include "catalog/catalog_db.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"

namespace pcgdump {

// A file to catalogue: where the run reached it, its key, what the catalogue holds of it.
struct FileTarget {
    PathBytes path;  // as the run reached it, for opening and for the messages; a NUL follows
    PathBytes key;   // the absolute path
    FileStamp seen;  // the stamp the run saw
    StoredFile stored;
};

// How cataloguing a file went.
struct FileResult {
    int status = 0;     // the report's exit status (0, 1 or 3); -1 when the catalogue
                        // could not be written
    bool same = false;  // the bytes are those the catalogue held: only the row's time and
                        // stamp were written
};

// Reads the file into the open batch: its row, with the report's status and message, and a
// row for every record, replacing the records of the row the catalogue held, whose id it
// keeps. A file whose bytes hash as the catalogue held them is not read further. A file that
// cannot be opened or read, or is not a PCG file, has its row with the reason, and one that
// cannot be opened the stamp the caller saw.
FileResult catalogue_file(const FileTarget& target);

// As catalogue_file, for a PCG file already open for reading, which stays open, and whose
// header has passed the check.
FileResult catalogue_stream(const PcgFile& file, const FileTarget& target);

}  // namespace pcgdump
