-- The catalogue of a collection of PCG files: one row per file, one row per record of its three
-- sections, and views for the common questions. The record tables' columns after `sha256` come
-- from the field model, one per field and decoded part, named as the JSON document names them
-- (a block's fields behind "osc1_" or "osc2_", a part behind its field's name and "_"), with a
-- "_label" column beside each that has a label; the tool puts them where the "-- fields of"
-- lines stand. PRAGMA user_version, at the end, is the catalogue's version.

-- The tool that made the catalogue, and the whole schema it wrote, so that a later tool whose
-- field model differs refuses the catalogue instead of writing rows that do not fit.
CREATE TABLE catalogue (
    tool TEXT NOT NULL,    -- "pcgdump" and its version
    schema TEXT NOT NULL   -- this text, with the field columns in place
);

-- One row per file found. A file that is not a PCG file, or cannot be read, has its status and
-- message and no section columns.
CREATE TABLE files (
    file_id INTEGER PRIMARY KEY,
    path BLOB NOT NULL UNIQUE,  -- the path as the run reached it, its bytes as they are
    path_text TEXT NOT NULL,    -- the same as UTF-8 for display, invalid bytes as U+FFFD
    size INTEGER NOT NULL,      -- in bytes
    mtime_ns INTEGER NOT NULL,  -- modification time, in nanoseconds since 1970
    sha256 BLOB,                -- of the file's bytes; NULL when they cannot be read
    status INTEGER NOT NULL,    -- the report's exit status: 0 complete, 1 no report, 3 ended early
    message TEXT,               -- what the report says of the file on standard error, or NULL
    names_offset INTEGER,       -- each section's offset and size as the header has them,
    names_size INTEGER,         -- its record count, the whole records read, and whether all
    names_count INTEGER,        -- of them were read
    names_read INTEGER,
    names_complete INTEGER,
    drums_offset INTEGER,
    drums_size INTEGER,
    drums_count INTEGER,
    drums_read INTEGER,
    drums_complete INTEGER,
    programs_offset INTEGER,
    programs_size INTEGER,
    programs_count INTEGER,
    programs_read INTEGER,
    programs_complete INTEGER
);

-- Every name record, not only the 64 that the report lists.
CREATE TABLE names (
    file_id INTEGER NOT NULL REFERENCES files (file_id) ON DELETE CASCADE,
    "index" INTEGER NOT NULL,  -- the record's place in its section, from 0
    program TEXT NOT NULL,     -- the program number the report prints for it: D11 ... D88, Dr7 ...
    raw BLOB NOT NULL,         -- the record's bytes
    sha256 BLOB NOT NULL       -- of the record's bytes
    -- fields of names
);
CREATE UNIQUE INDEX names_by_file ON names (file_id, "index");

-- Every drum entry, with its kit and its slot in the kit.
CREATE TABLE drum_entries (
    file_id INTEGER NOT NULL REFERENCES files (file_id) ON DELETE CASCADE,
    "index" INTEGER NOT NULL,  -- the entry's place in its section, from 0
    kit TEXT NOT NULL,         -- Dr7, Dr8, ...
    slot INTEGER NOT NULL,     -- 0 to 59
    raw BLOB NOT NULL,
    sha256 BLOB NOT NULL
    -- fields of drum_entries
);
CREATE UNIQUE INDEX drum_entries_by_file ON drum_entries (file_id, "index");

-- Every program record.
CREATE TABLE programs (
    file_id INTEGER NOT NULL REFERENCES files (file_id) ON DELETE CASCADE,
    "index" INTEGER NOT NULL,  -- the record's place in its section, from 0
    program TEXT NOT NULL,     -- D11 ... D88, then Dr7 ... Dr>, repeating every eight records
    kind TEXT NOT NULL,        -- single, double or drum
    raw BLOB NOT NULL,
    sha256 BLOB NOT NULL
    -- fields of programs
);
CREATE UNIQUE INDEX programs_by_file ON programs (file_id, "index");
CREATE INDEX programs_by_bytes ON programs (sha256, file_id);

-- Every program with its file's path.
CREATE VIEW program_paths AS
SELECT files.path_text AS path, programs.*
FROM programs JOIN files USING (file_id);

-- Programs whose bytes are in more than one file: one row per program and file.
CREATE VIEW shared_programs AS
SELECT lower(hex(programs.sha256)) AS sha256, programs.name, programs.program,
       files.path_text AS path
FROM programs JOIN files USING (file_id)
WHERE programs.sha256 IN (SELECT sha256 FROM programs GROUP BY sha256
                          HAVING count(DISTINCT file_id) > 1);

-- Files that are not whole: not a PCG file or unreadable (status 1), or with a listing that
-- ended early (status 3), with the sections that were not read whole.
CREATE VIEW damaged_files AS
SELECT path_text AS path, status, message,
       trim(CASE WHEN names_complete = 0 THEN 'names ' ELSE '' END ||
            CASE WHEN drums_complete = 0 THEN 'drums ' ELSE '' END ||
            CASE WHEN programs_complete = 0 THEN 'programs' ELSE '' END) AS incomplete
FROM files
WHERE status <> 0 OR names_complete = 0 OR drums_complete = 0 OR programs_complete = 0;

PRAGMA user_version = 1;
