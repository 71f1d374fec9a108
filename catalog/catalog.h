// pcgdump --catalog DB PATH...: every PCG file among the paths in one SQLite database, with a
// row for every file and every record, for questions about a whole collection.
#pragma once

namespace pcgdump {

// What the command line asks of a catalogue run.
struct CatalogRequest {
    const char* database = nullptr;
    char* const* paths = nullptr;  // files, always read, and folders, walked for *.pcg files
    int path_count = 0;
    bool prune = false;   // also remove the rows of files no longer there
    bool rehash = false;  // read every file again, whatever its size and time
};

// Adds the files among the paths to the catalogue, reading only those whose size or
// modification time changed since they were catalogued (every one with rehash), says in one
// line on standard error what it did, and answers the exit status: 0 no file read by this run
// is damaged (damage the catalogue knew already is in the line, not the status), 3 some file
// added or changed by this run is damaged, incomplete, unreadable or not PCG, 1 the database
// cannot be opened or written or a path cannot be read or is no file or folder (said on
// standard error).
int run_catalog(const CatalogRequest& request);

}  // namespace pcgdump
