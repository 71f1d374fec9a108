-- The catalogue of a collection of PCG files: one row per file, one row per record of its three
-- sections, the runs that made it, and views for the common questions. The record tables'
-- columns after `sha256_hex` come from the field model, one per field and decoded part, named as
-- the JSON document names them (a block's fields behind "osc1_" or "osc2_", a part behind its
-- field's name and "_"), with a "_label" column beside each that has a label; the tool puts them
-- where the "-- fields of" lines stand, and describes each in the table `columns`. PRAGMA
-- user_version, at the end, is the catalogue's version.

-- The tool that made the catalogue, and the whole schema it wrote, so that a later tool whose
-- field model differs refuses the catalogue instead of writing rows that do not fit.
CREATE TABLE catalogue (
    tool TEXT NOT NULL,    -- "pcgdump" and its version
    schema TEXT NOT NULL   -- this text, with the field columns in place
);

-- One row per run: when it started and ended (UTC, ISO 8601), and what it found.
CREATE TABLE runs (
    run_id INTEGER PRIMARY KEY,
    started TEXT NOT NULL,
    ended TEXT,                 -- NULL while the run goes on, or when it was stopped
    files INTEGER NOT NULL DEFAULT 0,      -- files met on the run's paths
    added INTEGER NOT NULL DEFAULT 0,      -- new to the catalogue
    changed INTEGER NOT NULL DEFAULT 0,    -- catalogued before with other bytes
    unchanged INTEGER NOT NULL DEFAULT 0,  -- as catalogued before
    removed INTEGER NOT NULL DEFAULT 0,    -- rows of files gone, by --prune
    damaged INTEGER NOT NULL DEFAULT 0,    -- of the files met, those not whole (status 1 or 3)
    new_damage INTEGER NOT NULL DEFAULT 0  -- of those, the ones added or changed by this run
);

-- One row per file, keyed by its absolute path. A file that is not a PCG file, or cannot be
-- read, has its status and message and no section columns.
CREATE TABLE files (
    file_id INTEGER PRIMARY KEY,
    path TEXT NOT NULL,         -- absolute, "." and ".." resolved, links kept; UTF-8, an
                                -- invalid byte as U+FFFD
    path_bytes BLOB NOT NULL UNIQUE,  -- the same path's bytes as they are: the key
    given_path TEXT NOT NULL,   -- the path as the last run that read the file reached it
    size INTEGER NOT NULL,      -- in bytes
    mtime_ns INTEGER NOT NULL,  -- modification time, in nanoseconds since 1970
    sha256 BLOB,                -- of the file's bytes; NULL when they cannot be read
    sha256_hex TEXT GENERATED ALWAYS AS (lower(hex(sha256))) VIRTUAL,
    status INTEGER NOT NULL,    -- the report's exit status: 0 complete, 1 no report, 3 ended early
    message TEXT,               -- what the report says of the file on standard error, or NULL
    first_seen TEXT NOT NULL,   -- when a run first catalogued the file (UTC, ISO 8601)
    last_seen TEXT NOT NULL,    -- when a run last found it
    bytes_changed TEXT NOT NULL,  -- when a run last found its bytes changed, or first_seen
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

-- Every drum entry, with its kit and its slot in the kit, and its sound as the report shows it.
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

-- Every program record. The columns of the second oscillator (its block's, "osc2_", and the
-- fields the report shows for double programs only: osc2_sound, interval, detune, delay) are
-- NULL for a program that has none, single or drum.
CREATE TABLE programs (
    file_id INTEGER NOT NULL REFERENCES files (file_id) ON DELETE CASCADE,
    "index" INTEGER NOT NULL,  -- the record's place in its section, from 0
    program TEXT NOT NULL,     -- D11 ... D88, then Dr7 ... Dr>, repeating every eight records
    kind TEXT NOT NULL,        -- single, double or drum
    raw BLOB NOT NULL,
    sha256 BLOB NOT NULL,
    sound_sha256 BLOB NOT NULL  -- of the record's bytes without its name: its sound
    -- fields of programs
);
CREATE UNIQUE INDEX programs_by_file ON programs (file_id, "index");
CREATE INDEX programs_by_bytes ON programs (sha256, file_id);

-- What every column of the record tables holds: its table and name, what it means, its unit or
-- range, and where its label comes from (NULL for a column that is no label).
CREATE TABLE columns (
    "table" TEXT NOT NULL,
    "column" TEXT NOT NULL,
    meaning TEXT NOT NULL,
    range TEXT,
    label_source TEXT,
    PRIMARY KEY ("table", "column")
);

-- The record tables with every BLOB as hexadecimal text, for `sqlite3 -json` and `-csv`: the
-- bytes in upper case, as the JSON document writes them, the digests in lower case.
CREATE VIEW names_text AS
SELECT file_id, "index", program, hex(raw) AS raw, lower(hex(sha256)) AS sha256
       -- fields of names as text
FROM names;

CREATE VIEW drum_entries_text AS
SELECT file_id, "index", kit, slot, hex(raw) AS raw, lower(hex(sha256)) AS sha256
       -- fields of drum_entries as text
FROM drum_entries;

CREATE VIEW programs_text AS
SELECT file_id, "index", program, kind, hex(raw) AS raw, lower(hex(sha256)) AS sha256,
       lower(hex(sound_sha256)) AS sound_sha256
       -- fields of programs as text
FROM programs;

-- A file's records go with its row, whatever the connection's foreign-key setting.
CREATE TRIGGER files_records_go AFTER DELETE ON files BEGIN
    DELETE FROM names WHERE file_id = old.file_id;
    DELETE FROM drum_entries WHERE file_id = old.file_id;
    DELETE FROM programs WHERE file_id = old.file_id;
END;

-- Every program with its file's path.
CREATE VIEW program_paths AS
SELECT files.path AS path, files.given_path AS given_path, programs.*
FROM programs JOIN files USING (file_id);

-- Programs whose bytes are in more than one file: one row per program and file.
CREATE VIEW shared_programs AS
SELECT lower(hex(programs.sha256)) AS sha256, programs.name, programs.program,
       files.path AS path, files.given_path AS given_path
FROM programs JOIN files USING (file_id)
WHERE programs.sha256 IN (SELECT sha256 FROM programs GROUP BY sha256
                          HAVING count(DISTINCT file_id) > 1);

-- Programs whose sound (the record without its name) is in more than one place, under one name
-- or several: one row per program and file. No index serves it: an index of the sounds would
-- cost every run a fifth of its time, and the view's one sort takes seconds on 100,000 files.
CREATE VIEW shared_sounds AS
SELECT lower(hex(programs.sound_sha256)) AS sound, programs.name, programs.program,
       files.path AS path, files.given_path AS given_path
FROM programs JOIN files USING (file_id)
WHERE programs.sound_sha256 IN (SELECT sound_sha256 FROM programs GROUP BY sound_sha256
                                HAVING count(*) > 1);

-- Files that are not whole: not a PCG file or unreadable (status 1), or with a listing that
-- ended early (status 3), with the sections that were not read whole.
CREATE VIEW damaged_files AS
SELECT path, given_path, status, message,
       trim(CASE WHEN names_complete = 0 THEN 'names ' ELSE '' END ||
            CASE WHEN drums_complete = 0 THEN 'drums ' ELSE '' END ||
            CASE WHEN programs_complete = 0 THEN 'programs' ELSE '' END) AS incomplete
FROM files
WHERE status <> 0 OR names_complete = 0 OR drums_complete = 0 OR programs_complete = 0;

PRAGMA user_version = 2;
