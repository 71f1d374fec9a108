// pcgdump --catalog DB PATH...: every PCG file among the paths in one SQLite database, with a
// row for every file and every record, for questions about a whole collection.
#pragma once

namespace pcgdump {

// What the command line asks of a catalogue run.
struct CatalogRequest {
    const char* database = nullptr;
    char* const* paths = nullptr;  // files, always read, and folders, walked for *.pcg files
    int path_count = 0;
    bool prune = false;  // also remove the rows of files no longer there
};

// Adds the files among the paths to the catalogue, reading only those whose size,
// modification time or path changed since they were catalogued, and answers the exit status:
// 0 every file complete, 3 some file damaged, incomplete or unreadable, 1 the database cannot
// be opened or written or a path cannot be read (said on standard error).
int run_catalog(const CatalogRequest& request);

}  // namespace pcgdump
