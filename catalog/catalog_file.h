// One file into the catalogue: judged as the report judges it, hashed, and read section by
// section into the rows of its records.
#pragma once

#include <cstddef>
#include <cstdio>

#include "catalog/catalog_db.h"
#include "format/pcg_file.h"
#include "format/pcg_format.h"

namespace pcgdump {

// Reads the file at path (length bytes, a NUL behind them) into the open batch: its row, with
// the report's status and message, and a row for every record. A file that cannot be opened or
// read, or is not a PCG file, has its row with the reason, and one that cannot be opened the
// stamp the caller saw. Answers the report's exit status (0, 1 or 3), or -1 when the catalogue
// could not be written.
int catalogue_file(const char* path, std::size_t length, const FileStamp& seen);

// As catalogue_file, for a PCG file already open for reading, which stays open, and whose
// header has passed the check; its path is length bytes long.
int catalogue_stream(const PcgFile& file, std::size_t length);

}  // namespace pcgdump
