#!/usr/bin/env python3
"""pcgdump --catalog against the files it catalogues, read back with the sqlite3 shell.

    catalog_test.py PCGDUMP PCG_GENERATE CASE

CASE is one of:
  tree         a tree of generated files (good ones, a damaged one, one not a PCG file, one
               unreadable, a name with odd bytes, a link to a folder, a link to a file): every
               table's rows against the JSON document of the same file, the statuses and
               messages against the report's
  incremental  a second run reads only files whose size, time or path changed; --prune
  killed       runs killed with SIGKILL at random moments, one after another on one catalogue:
               each leaves a catalogue that passes integrity_check and holds only whole files,
               the same as a clean catalogue's, and a last run makes it the clean one
  refused      another version, not a database, not a catalogue, read-only, out of room, a
               path that is not there, and wrong command lines: each its message and status,
               and nothing half-written
  progress     the progress line on a terminal, with a path's control bytes made harmless, and
               nothing of it into a pipe

Exits 77 (skipped) where the sqlite3 shell is missing or pcgdump has no catalogue.
"""
import hashlib
import json
import os
import pty
import random
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from catalog_support import (  # noqa: E402
    cut, generate, integrity, modes_bind, need_tools, open_to_all, record_columns, run,
    selectable, skip, sql, sql_text)

pcgdump, pcg_generate, case = sys.argv[1:4]
need_tools(pcgdump)
failures = []


def check(holds, what):
    if not holds:
        failures.append(what)


def equal(got, want, what):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


# ---- tree -------------------------------------------------------------------------------------

ODD_NAME = b"odd \xff\x1b[31m name.pcg"
# Not a bank, and named with a control sequence, which the message shows harmless.
ODD_TEXT = b"odd \x1b[2J text.pcg"
# Not a bank, and named with a byte that is no UTF-8, which the message column holds as U+FFFD.
BAD_TEXT = b"bad \xfe text.pcg"


def make_tree(top):
    """Makes the tree of generated files below top; answers the paths (relative to top, as
    bytes) that a catalogue of "tree" and "extra.bin" holds, and whether the unreadable file
    is unreadable here."""
    tree = os.path.join(top, "tree")
    os.makedirs(os.path.join(tree, "Sub", "deeper"))
    os.makedirs(os.path.join(top, "outside"))
    generate(pcg_generate, os.path.join(tree, "demo.pcg"))
    generate(pcg_generate, os.path.join(tree, "Sub", "Two.PCG"), "--counts", "3", "61", "2")
    # 70 names, cut after 66: the report lists 64 and is complete, the section is not.
    generate(pcg_generate, os.path.join(top, "names70"), "--counts", "70", "0", "0")
    cut(os.path.join(tree, "Sub", "deeper", "names70.pcg"), os.path.join(top, "names70"),
        88 + 66 * 10)
    cut(os.path.join(tree, "cut.pcg"), os.path.join(tree, "demo.pcg"), 5000)
    with open(os.path.join(tree, "text.pcg"), "w") as f:
        f.write("not a bank\n")
    with open(os.fsencode(tree) + b"/" + ODD_TEXT, "w") as f:
        f.write("not a bank either\n")
    with open(os.fsencode(tree) + b"/" + BAD_TEXT, "w") as f:
        f.write("nor this\n")
    generate(pcg_generate, os.path.join(tree, "locked.pcg"), "--counts", "4", "2", "2")
    os.chmod(os.path.join(tree, "locked.pcg"), 0)
    generate(pcg_generate, os.fsencode(tree) + b"/" + ODD_NAME, "--counts", "5", "1", "1")
    shutil.copy(os.path.join(tree, "demo.pcg"), os.path.join(tree, "notes.txt"))
    generate(pcg_generate, os.path.join(top, "outside", "hidden.pcg"), "--counts", "2", "0", "1")
    os.symlink("../outside", os.path.join(tree, "linked"))
    os.symlink("../outside/hidden.pcg", os.path.join(tree, "alias.pcg"))
    generate(pcg_generate, os.path.join(top, "extra.bin"), "--counts", "8", "60", "3")
    expected = {b"tree/demo.pcg", b"tree/Sub/Two.PCG", b"tree/Sub/deeper/names70.pcg",
                b"tree/cut.pcg", b"tree/text.pcg", b"tree/locked.pcg", b"tree/" + ODD_NAME,
                b"tree/alias.pcg", b"extra.bin", b"tree/" + ODD_TEXT, b"tree/" + BAD_TEXT}
    return expected, modes_bind()


def check_records(db, file_id, document, path):
    """Every record row of a file against its JSON document's records, and the columns of each
    table against the document's names."""
    names = document["names"]["records"]
    programs = document["programs"]["records"]
    drums = [(kit["kit"], entry) for kit in document["drums"]["kits"] for entry in kit["entries"]]
    def drum(kit, entry):
        # The sound as the report shows it, a number, none for "---".
        shown = entry["sound_plus_one"]["label"]
        return dict(record_columns(entry), kit=kit, sound=None if shown == "---" else int(shown))

    def program(record):
        columns = record_columns(record)
        if record["kind"] != "double":
            # No second oscillator: its columns are NULL.
            for key in columns:
                if key.startswith("osc2_") or key in ("interval", "detune", "delay"):
                    columns[key] = None
        return columns

    tables = {
        "names": [dict(record_columns(r), raw=r["name_raw"]) for r in names],
        "drum_entries": [drum(kit, e) for kit, e in drums],
        "programs": [program(r) for r in programs],
    }
    for table, want_rows in tables.items():
        rows = sql(db, selectable(db, table, f'WHERE file_id = {file_id} ORDER BY "index"'))
        equal(len(rows), len(want_rows), f"{path}: {table} rows")
        for row, want in zip(rows, want_rows):
            where = f"{path}: {table} {row.get('index')}"
            equal(row.pop("file_id"), file_id, f"{where} file_id")
            digest = row.pop("sha256")
            equal(digest, hashlib.sha256(bytes.fromhex(row["raw"])).hexdigest().upper(),
                  f"{where} sha256")
            if table == "programs":
                sound = row.pop("sound_sha256")
                equal(sound, hashlib.sha256(bytes.fromhex(row["raw"])[10:]).hexdigest().upper(),
                      f"{where} sound_sha256, of the bytes after the name")
            if set(row) != set(want):
                failures.append(f"{where}: columns {sorted(set(row) ^ set(want))} are in only "
                                "one of the catalogue and the document")
                continue
            for key in want:
                equal(row[key], want[key], f"{where} {key}")


def check_tree():
    with tempfile.TemporaryDirectory() as top:
        open_to_all(top)
        expected, locked = make_tree(top)
        if not locked:
            print("note: mode 000 does not stop this user here; the unreadable file is read")
        done = run(pcgdump, ["--catalog", "cat.db", "tree", "extra.bin"], cwd=top)
        equal(done.returncode, 3, "status of the catalogue run")
        unread = 4 if locked else 3
        equal(done.stderr.decode(), f"pcgdump: 11 files: 11 added, 0 changed, 0 unchanged, 0 "
              f"removed; 1 ended early (1 new), {unread} unreadable or not PCG ({unread} new)\n",
              "the summary, the one line on standard error off a terminal")
        db = os.path.join(top, "cat.db")
        equal(integrity(db), "ok", "integrity_check")
        files = sql(db, selectable(db, "files"))
        # Every row is keyed by the file's absolute path, with the path as given beside it.
        here = os.fsencode(os.path.realpath(top)) + b"/"
        paths = {bytes.fromhex(f["path_bytes"]) for f in files}
        equal(paths, {here + p for p in expected}, "the files catalogued, by absolute path")
        for row in files:
            key = bytes.fromhex(row["path_bytes"])
            path = key[len(here):]
            shown = path.decode("utf-8", errors="replace")
            equal(row["path"], key.decode("utf-8", errors="replace"), f"{shown}: path, as text")
            equal(row["given_path"], shown, f"{shown}: given_path")
            report = run(pcgdump, [path], cwd=top)
            equal(row["status"], report.returncode, f"{shown}: status against the report's")
            message = report.stderr.decode("utf-8", errors="replace").rstrip("\n") or None
            equal(row["message"], message, f"{shown}: message against the report's")
            full = os.path.join(os.fsencode(top), path)
            facts = os.stat(full)
            equal(row["size"], facts.st_size, f"{shown}: size")
            equal(row["mtime_ns"], facts.st_mtime_ns, f"{shown}: mtime_ns")
            if path == b"tree/locked.pcg" and locked:
                equal(row["sha256"], None, f"{shown}: sha256 of a file that cannot be read")
                check("Permission denied" in (message or ""), f"{shown}: {message}")
                continue
            with open(full, "rb") as f:
                equal(row["sha256"], hashlib.sha256(f.read()).hexdigest().upper(),
                      f"{shown}: sha256")
            if report.returncode == 1:
                for section in ("names", "drums", "programs"):
                    for column in ("offset", "size", "count", "read", "complete"):
                        equal(row[f"{section}_{column}"], None, f"{shown}: {section}_{column}")
                continue
            document = json.loads(run(pcgdump, ["--json", path], cwd=top).stdout)
            equal(row["given_path"], document["path"], f"{shown}: given_path against the JSON")
            for section in ("names", "drums", "programs"):
                for column in ("offset", "size", "count"):
                    equal(row[f"{section}_{column}"], document["header"][f"{section}_{column}"],
                          f"{shown}: {section}_{column}")
                equal(row[f"{section}_read"], document[section]["read"], f"{shown}: read")
                equal(row[f"{section}_complete"], int(document[section]["complete"]),
                      f"{shown}: {section}_complete")
            check_records(db, row["file_id"], document, shown)
        # Every text column holds valid UTF-8, the message of a file named with a byte that is
        # none too.
        for table, column in (("files", "path"), ("files", "given_path"), ("files", "message")):
            for r in sql(db, f"SELECT hex({column}) AS h FROM {table} WHERE {column} NOT NULL"):
                try:
                    bytes.fromhex(r["h"]).decode("utf-8", errors="strict")
                except UnicodeDecodeError:
                    failures.append(f"{table}.{column} holds {r['h']}, which is not UTF-8")
        equal(sql(db, "SELECT message FROM files WHERE given_path LIKE 'tree/bad %'"),
              [{"message": "tree/bad \ufffd text.pcg is not a KORG pcg file"}],
              "the message of a file named with a byte that is no UTF-8")
        # The text views: every column of the record tables, a BLOB as its hexadecimal text.
        for table in ("names", "drum_entries", "programs"):
            tabled = sql(db, selectable(db, table, 'ORDER BY file_id, "index"'))
            for row in tabled:
                for digest in ("sha256", "sound_sha256"):
                    if digest in row:
                        row[digest] = row[digest].lower()
            equal(sql(db, f'SELECT * FROM {table}_text ORDER BY file_id, "index"'), tabled,
                  f"{table}_text against {table}, its blobs in hexadecimal")
        # The table of columns describes every column of the record tables, and no other.
        for table in ("names", "drum_entries", "programs"):
            have = {c["name"] for c in sql(db, f"PRAGMA table_xinfo({table})")}
            described = {r["column"] for r in sql(db, 'SELECT "column" FROM columns WHERE '
                                                      f'"table" = \'{table}\'')}
            equal(sorted(have ^ described), [], f"{table}: columns not both in the table and "
                  "described in columns")
        equal(sql(db, 'SELECT "column", range, label_source FROM columns WHERE "table" = '
                      "'programs' AND \"column\" IN ('voice_flags_mono', 'osc1_pan_label', "
                      "'interval') ORDER BY \"column\""),
              [{"column": "interval", "range": "-128 to 127", "label_source": None},
               {"column": "osc1_pan_label", "range": None,
                "label_source": "pan positions as the report shows them"},
               {"column": "voice_flags_mono", "range": "0 or 1", "label_source": None}],
              "three columns described")
        # The three cases the report and the JSON judge apart, by hand.
        by_path = {bytes.fromhex(f["path_bytes"])[len(here):]: f for f in files}
        names70 = by_path[b"tree/Sub/deeper/names70.pcg"]
        equal((names70["status"], names70["names_read"], names70["names_complete"]), (0, 66, 0),
              "70 names cut after 66: complete for the report, not for the section")
        cut_file = by_path[b"tree/cut.pcg"]
        equal((cut_file["status"], cut_file["programs_complete"]), (3, 0), "the cut file")
        equal(by_path[b"tree/text.pcg"]["message"], "tree/text.pcg is not a KORG pcg file",
              "the text file's message")
        equal(by_path[b"tree/" + ODD_TEXT]["message"], "tree/odd ?[2J text.pcg is not a KORG pcg "
              "file", "the message of a file named with a control sequence")
        damaged = sql(db, "SELECT given_path AS path, status, incomplete FROM damaged_files "
                          "ORDER BY path")
        want = [{"path": "tree/Sub/deeper/names70.pcg", "status": 0, "incomplete": "names"},
                {"path": "tree/bad \ufffd text.pcg", "status": 1, "incomplete": ""},
                {"path": "tree/cut.pcg", "status": 3, "incomplete": "programs"},
                {"path": "tree/text.pcg", "status": 1, "incomplete": ""}]
        if locked:
            want.insert(3, {"path": "tree/locked.pcg", "status": 1, "incomplete": ""})
        want.insert(-1, {"path": "tree/odd \x1b[2J text.pcg", "status": 1, "incomplete": ""})
        equal(damaged, want, "the view damaged_files")


# ---- incremental ------------------------------------------------------------------------------

def file_ids(db):
    return {r["given_path"]: r["file_id"] for r in sql(db, "SELECT given_path, file_id FROM files")}


def first_name(db, given):
    return sql_text(db, "SELECT name FROM names JOIN files USING (file_id) "
                        f"WHERE given_path = '{given}' AND \"index\" = 0")


def rename_first(path, name):
    """Writes a new first program name into a file, its size and time kept."""
    facts = os.stat(path)
    with open(path, "r+b") as f:
        header = f.read(28)
        f.seek(int.from_bytes(header[24:28], "little"))
        f.write(name.encode().ljust(10, b"\0"))
    os.utime(path, ns=(facts.st_atime_ns, facts.st_mtime_ns))


def summary(done):
    return done.stderr.decode(errors="replace")


def check_incremental():
    with tempfile.TemporaryDirectory() as top:
        tree = os.path.join(top, "tree")
        os.makedirs(tree)
        os.makedirs(os.path.join(top, "elsewhere"))
        for name in ("a", "b", "c", "d"):
            generate(pcg_generate, os.path.join(tree, f"{name}.pcg"), "--counts", "6", "2", "2")
        cut(os.path.join(tree, "e.pcg"), os.path.join(tree, "a.pcg"), 100)
        db = os.path.join(top, "cat.db")
        args = ["--catalog", "cat.db", "tree"]
        done = run(pcgdump, args, cwd=top, user=False)
        equal((done.returncode, summary(done)),
              (3, "pcgdump: 5 files: 5 added, 0 changed, 0 unchanged, 0 removed; 1 ended early "
                  "(1 new)\n"), "first run, e.pcg cut: new damage")
        first = file_ids(db)
        equal(len(first), 5, "files after the first run")
        seen = sql(db, "SELECT given_path, first_seen, last_seen, bytes_changed FROM files "
                       "WHERE given_path = 'tree/a.pcg'")[0]
        equal(seen["first_seen"], seen["last_seen"], "a new file: first and last seen agree")
        equal(seen["first_seen"], seen["bytes_changed"], "a new file: its bytes changed then")

        # New bytes under the same size and time: not read again, until --rehash.
        a = os.path.join(tree, "a.pcg")
        rename_first(a, "Q.Piano 1")
        # A new time, the same bytes: read again, found the same, its row kept.
        b = os.path.join(tree, "b.pcg")
        facts = os.stat(b)
        os.utime(b, ns=(facts.st_atime_ns, facts.st_mtime_ns + 1000000000))
        # A new path: read as a new file; the old path's rows stay until --prune.
        os.rename(os.path.join(tree, "c.pcg"), os.path.join(tree, "moved.pcg"))
        os.remove(os.path.join(tree, "d.pcg"))
        done = run(pcgdump, args, cwd=top, user=False)
        equal((done.returncode, summary(done)),
              (0, "pcgdump: 4 files: 1 added, 0 changed, 3 unchanged, 0 removed; 1 ended early "
                  "(0 new)\n"), "second run: e.pcg is still cut, damage known before")
        second = file_ids(db)
        equal(second["tree/a.pcg"], first["tree/a.pcg"], "a.pcg, same size and time: kept")
        equal(first_name(db, "tree/a.pcg"), "A.Piano 1\n", "a.pcg's rows are the ones read before")
        equal(second["tree/b.pcg"], first["tree/b.pcg"], "b.pcg, a new time, the same bytes")
        equal(second["tree/e.pcg"], first["tree/e.pcg"], "e.pcg unchanged: kept")
        check("tree/moved.pcg" in second, "moved.pcg is catalogued")
        check("tree/c.pcg" in second and "tree/d.pcg" in second,
              "without --prune the rows of files gone stay")

        # --rehash reads every file again: a.pcg's new bytes replace its records, its id kept.
        done = run(pcgdump, ["--catalog", "cat.db", "--rehash", "tree"], cwd=top, user=False)
        equal((done.returncode, summary(done)),
              (0, "pcgdump: 4 files: 0 added, 1 changed, 3 unchanged, 0 removed; 1 ended early "
                  "(0 new)\n"), "--rehash")
        equal(file_ids(db)["tree/a.pcg"], first["tree/a.pcg"], "a.pcg changed: its id kept")
        equal(first_name(db, "tree/a.pcg"), "Q.Piano 1\n", "a.pcg's records read again")
        equal(sql(db, f"SELECT count(*) AS n FROM names WHERE file_id = {first['tree/a.pcg']}"),
              [{"n": 6}], "a.pcg's old records replaced, not added to")
        after = sql(db, "SELECT first_seen, bytes_changed FROM files WHERE given_path = "
                        "'tree/a.pcg'")[0]
        equal(after["first_seen"], seen["first_seen"], "a.pcg changed: first seen kept")
        check(after["bytes_changed"] > seen["bytes_changed"],
              f"a.pcg changed: when its bytes changed moves on: {after} after {seen}")

        # The same files from inside the tree: the same rows, under the path as given now.
        done = run(pcgdump, ["--catalog", "../cat.db", "."], cwd=tree, user=False)
        equal(done.returncode, 0, "a run from inside the tree")
        inside = file_ids(db)
        equal(sorted(inside), ["./a.pcg", "./b.pcg", "./e.pcg", "./moved.pcg", "tree/c.pcg",
                               "tree/d.pcg"], "one row per file, wherever the run stands")
        equal(inside["./a.pcg"], first["tree/a.pcg"], "a.pcg from inside the tree: its row")

        # --prune from another folder removes only the rows of the files gone.
        done = run(pcgdump, ["--catalog", "../cat.db", "--prune", "../tree"],
                   cwd=os.path.join(top, "elsewhere"), user=False)
        equal((done.returncode, summary(done)),
              (0, "pcgdump: 4 files: 0 added, 0 changed, 4 unchanged, 2 removed; 1 ended early "
                  "(0 new)\n"), "the pruning run from another folder")
        third = file_ids(db)
        equal(sorted(third), ["../tree/a.pcg", "../tree/b.pcg", "../tree/e.pcg",
                              "../tree/moved.pcg"], "--prune removes the files no longer there")
        gone = ", ".join(str(first[p]) for p in ("tree/c.pcg", "tree/d.pcg"))
        for table in ("names", "drum_entries", "programs"):
            equal(sql(db, f"SELECT count(*) AS n FROM {table} WHERE file_id IN ({gone})"),
                  [{"n": 0}], f"--prune removes the {table} of files gone")

        # A file replaced by a folder of its name is gone too.
        os.remove(b)
        os.makedirs(os.path.join(b, "inner"))
        done = run(pcgdump, ["--catalog", "cat.db", "--prune", "tree"], cwd=top, user=False)
        equal(summary(done), "pcgdump: 3 files: 0 added, 0 changed, 3 unchanged, 1 removed; 1 "
              "ended early (0 new)\n", "a file replaced by a folder")
        check("tree/b.pcg" not in file_ids(db), "the row of a file a folder replaced is gone")

        # A row deleted with the sqlite3 shell, whose foreign keys are off, takes its records.
        sql_text(db, "DELETE FROM files WHERE given_path = 'tree/moved.pcg'")
        for table in ("names", "drum_entries", "programs"):
            equal(sql(db, f"SELECT count(*) AS n FROM {table} WHERE file_id NOT IN "
                          "(SELECT file_id FROM files)"), [{"n": 0}], f"{table} without a file")

        os.remove(os.path.join(tree, "e.pcg"))
        done = run(pcgdump, ["--catalog", "cat.db", "--prune", "tree"], cwd=top, user=False)
        equal(done.returncode, 0, "every file left is complete")
        equal(integrity(db), "ok", "integrity_check")
        runs = sql(db, "SELECT run_id, files, added, changed, unchanged, removed, damaged, "
                       "new_damage, ended >= started AS ended_after FROM runs ORDER BY run_id")
        equal([[r[k] for k in ("files", "added", "changed", "unchanged", "removed", "damaged",
                               "new_damage", "ended_after")] for r in runs],
              [[5, 5, 0, 0, 0, 1, 1, 1], [4, 1, 0, 3, 0, 1, 0, 1], [4, 0, 1, 3, 0, 1, 0, 1],
               [4, 0, 0, 4, 0, 1, 0, 1], [4, 0, 0, 4, 2, 1, 0, 1], [3, 0, 0, 3, 1, 1, 0, 1],
               [2, 1, 0, 1, 1, 0, 0, 1]], "the runs table, a row per run")


# ---- killed -----------------------------------------------------------------------------------

FINGERPRINT = """
SELECT given_path, size, mtime_ns, hex(sha256) AS sha256, status, message,
       names_read, names_complete, drums_read, drums_complete, programs_read, programs_complete,
       (SELECT group_concat(hex(sha256)) FROM (SELECT sha256 FROM names n
            WHERE n.file_id = f.file_id ORDER BY "index")) AS names,
       (SELECT group_concat(hex(sha256)) FROM (SELECT sha256 FROM drum_entries d
            WHERE d.file_id = f.file_id ORDER BY "index")) AS drums,
       (SELECT group_concat(hex(sha256) || osc1_vdf_cutoff || osc1_pan_label) FROM (SELECT *
            FROM programs p WHERE p.file_id = f.file_id ORDER BY "index")) AS programs
FROM files f
"""

# Files whose record rows are not all there.
NOT_WHOLE = """
SELECT given_path FROM files f
WHERE coalesce(names_read, 0) <> (SELECT count(*) FROM names n WHERE n.file_id = f.file_id)
   OR coalesce(drums_read, 0) <> (SELECT count(*) FROM drum_entries d WHERE d.file_id = f.file_id)
   OR coalesce(programs_read, 0) <> (SELECT count(*) FROM programs p WHERE p.file_id = f.file_id)
"""


def make_many(tree, count):
    """Copies of the demo, each with a name of its own, every tenth cut short."""
    os.makedirs(tree)
    demo = os.path.join(tree, "demo")
    generate(pcg_generate, demo)
    with open(demo, "rb") as f:
        data = bytearray(f.read())
    names_offset = int.from_bytes(data[24:28], "little")
    for i in range(count):
        copy = bytearray(data)
        copy[names_offset:names_offset + 10] = f"Bank {i:05d}".encode()[:10]
        if i % 10 == 9:
            copy = copy[:5000]
        folder = os.path.join(tree, f"shelf{i % 7}")
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, f"bank{i:05d}.pcg"), "wb") as f:
            f.write(copy)
    os.remove(demo)


def fingerprints(db):
    return {r["given_path"]: r for r in sql(db, FINGERPRINT)}


def without_time(rows):
    return {path: {k: v for k, v in row.items() if k != "mtime_ns"} for path, row in rows.items()}


def check_killed():
    rng = random.Random(int(os.environ.get("PCGDUMP_KILL_SEED", "23")))
    with tempfile.TemporaryDirectory() as top:
        tree = os.path.join(top, "tree")
        make_many(tree, 1000)
        paths = sorted(os.path.join(folder, name) for folder, _, names in os.walk(tree)
                       for name in names)
        equal(run(pcgdump, ["--catalog", "clean.db", "tree"], cwd=top, user=False).returncode,
              3, "the clean run")
        clean = without_time(fingerprints(os.path.join(top, "clean.db")))
        equal(len(clean), 1000, "files in the clean catalogue")
        db = os.path.join(top, "killed.db")
        held = []
        for attempt in range(10):
            process = subprocess.Popen([pcgdump, "--catalog", "killed.db", "tree"], cwd=top,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(rng.uniform(0.0, 0.7))
            process.send_signal(signal.SIGKILL)
            process.wait()
            # A new time on some files makes the next run remove their rows and read them again,
            # so that kills fall among removals too.
            for path in rng.sample(paths, 400):
                facts = os.stat(path)
                os.utime(path, ns=(facts.st_atime_ns, facts.st_mtime_ns + 1000000000))
            if not os.path.exists(db):
                held.append(0)
                continue
            what = f"after kill {attempt + 1}"
            equal(integrity(db), "ok", f"{what}: integrity_check")
            equal(sql(db, NOT_WHOLE), [], f"{what}: files not whole")
            killed = without_time(fingerprints(db))
            held.append(len(killed))
            for path, row in killed.items():
                equal(row, clean.get(path), f"{what}: {path} against the clean catalogue")
        print(f"files held after each kill: {held}")
        # 3 when a cut file is new to the catalogue, 0 when the kills let every one in already.
        after = run(pcgdump, ["--catalog", "killed.db", "tree"], cwd=top, user=False).returncode
        check(after in (0, 3), f"the run after the kills answers {after}, not 0 or 3")
        equal(run(pcgdump, ["--catalog", "again.db", "tree"], cwd=top, user=False).returncode, 3,
              "a clean run of the tree as it is now")
        equal(fingerprints(db), fingerprints(os.path.join(top, "again.db")),
              "the catalogue finished after the kills is a clean one")


# ---- refused ----------------------------------------------------------------------------------

def same_bytes(path, before, what):
    with open(path, "rb") as f:
        equal(f.read() == before, True, f"{what}: the file is unchanged")
    for suffix in ("-wal", "-shm", "-journal"):
        check(not os.path.exists(path + suffix), f"{what}: no {suffix} beside it")


def refuses(top, db, want_message, what, user=False):
    with open(db, "rb") as f:
        before = f.read()
    done = run(pcgdump, ["--catalog", db, "tree"], cwd=top, user=user)
    equal(done.returncode, 1, f"{what}: status")
    message = done.stderr.decode(errors="replace")
    check(want_message in message, f"{what}: message {message!r} lacks {want_message!r}")
    same_bytes(db, before, what)


def check_refused():
    with tempfile.TemporaryDirectory() as top:
        open_to_all(top)
        tree = os.path.join(top, "tree")
        make_many(tree, 40)
        db = os.path.join(top, "version.db")
        # A database of some other program, whatever its user_version, is no catalogue.
        for version in (7, 1, 2):
            db = os.path.join(top, f"foreign{version}.db")
            sql_text(db, f"CREATE TABLE t (x); PRAGMA user_version = {version}")
            refuses(top, db, f"pcgdump: {db}: an SQLite database, but not a catalogue of "
                    "pcgdump's; nothing was changed", f"a foreign database of user_version {version}")
        db = os.path.join(top, "version.db")
        equal(run(pcgdump, ["--catalog", db, os.path.join(tree, "shelf0")], user=False).returncode,
              0, "a catalogue to set to a later version")
        sql_text(db, "PRAGMA user_version = 9")
        refuses(top, db, f"pcgdump: {db}: a catalogue of pcgdump's version 9; this pcgdump reads "
                "and writes version 2; nothing was changed", "a catalogue of a later version")
        db = os.path.join(top, "version1.db")
        sql_text(db, "CREATE TABLE catalogue (tool TEXT, schema TEXT); PRAGMA user_version = 1")
        refuses(top, db, f"pcgdump: {db}: a catalogue of version 1 whose tables differ from that "
                "version's; nothing was changed", "a catalogue of version 1 without its files")
        db = os.path.join(top, "text.db")
        with open(db, "w") as f:
            f.write("a list of banks, one a line\n" * 100)
        refuses(top, db, f"pcgdump: {db}: not an SQLite database; nothing was changed",
                "not a database")
        db = os.path.join(top, "other.db")
        sql_text(db, "CREATE TABLE banks (path TEXT)")
        refuses(top, db, "not a catalogue of pcgdump's", "an SQLite database of something else")

        db = os.path.join(top, "columns.db")
        equal(run(pcgdump, ["--catalog", db, os.path.join(tree, "shelf0")], user=False).returncode,
              0, "a catalogue to alter")
        sql_text(db, "UPDATE catalogue SET schema = schema || ' '")
        refuses(top, db, "whose columns differ", "a catalogue of another schema")

        if modes_bind():
            db = os.path.join(top, "readonly.db")
            equal(run(pcgdump, ["--catalog", db, os.path.join(tree, "shelf0")],
                      user=False).returncode, 0, "a catalogue to make read-only")
            os.chmod(db, 0o444)
            refuses(top, db, "cannot be written", "a read-only catalogue", user=True)
        else:
            print("note: mode 0444 does not stop this user here; the read-only case is skipped")

        # Out of room: a file-size limit, below what the tree needs.
        db = os.path.join(top, "full.db")
        equal(run(pcgdump, ["--catalog", db, os.path.join(tree, "shelf0")], user=False).returncode,
              0, "a catalogue to fill")
        before = fingerprints(db)
        done = subprocess.run(["bash", "-c", 'ulimit -f 1024 && exec "$@"', "limited", pcgdump,
                               "--catalog", db, tree], capture_output=True, check=False)
        equal(done.returncode, 1, "out of room: status")
        message = done.stderr.decode(errors="replace")
        # What failed, a write, and why: no room, with the system's reason.
        equal(message, f"pcgdump: {db}: cannot be written: no room left (File too large)\n",
              "out of room: message")
        equal(integrity(db), "ok", "out of room: integrity_check")
        equal(sql(db, NOT_WHOLE), [], "out of room: files not whole")
        after = fingerprints(db)
        check(set(before) <= set(after), "out of room: the files held before are held")
        for path, row in after.items():
            check(path in before or row["status"] in (0, 3), f"out of room: {path}")

        # A catalogue named *.pcg inside the tree it catalogues is never read as a file of it.
        db = os.path.join(tree, "shelf2", "catalogue.pcg")
        equal(run(pcgdump, ["--catalog", db, os.path.join(tree, "shelf2")],
                  user=False).returncode, 3, "a catalogue inside its tree, bank00009 cut")
        equal(sorted(fingerprints(db)),
              [os.path.join(tree, "shelf2", f"bank{i:05d}.pcg") for i in range(2, 40, 7)],
              "a catalogue inside its tree holds the tree's files, not itself")
        os.remove(db)

        # A folder that cannot be read is said and makes status 1; the others are catalogued.
        if modes_bind():
            os.chmod(os.path.join(tree, "shelf3"), 0)
            done = run(pcgdump, ["--catalog", "closed.db", "tree"], cwd=top)
            os.chmod(os.path.join(tree, "shelf3"), 0o755)
            equal(done.returncode, 1, "a folder that cannot be read: status")
            equal(done.stderr, b"pcgdump: tree/shelf3: Permission denied\npcgdump: 34 files: 34 "
                  b"added, 0 changed, 0 unchanged, 0 removed; 4 ended early (4 new)\n",
                  "a folder that cannot be read: message, then the summary")
            equal(len(fingerprints(os.path.join(top, "closed.db"))), 34,
                  "the files of the other folders")

        # A path that is not there is said and makes status 1; the others are catalogued.
        done = run(pcgdump, ["--catalog", "paths.db", "nowhere", "tree/shelf1"], cwd=top,
                   user=False)
        equal(done.returncode, 1, "a missing path: status")
        equal(done.stderr, b"pcgdump: nowhere: No such file or directory\npcgdump: 6 files: 6 "
              b"added, 0 changed, 0 unchanged, 0 removed; 1 ended early (1 new)\n",
              "a missing path: message, then the summary")
        equal(len(fingerprints(os.path.join(top, "paths.db"))), 6, "the other path's files")

        wrong = [
            (["--prune", "x.pcg"], "pcgdump: --prune goes with --catalog; try 'pcgdump --help'\n"),
            (["--rehash", "x.pcg"],
             "pcgdump: --rehash goes with --catalog; try 'pcgdump --help'\n"),
            (["--catalog", "x.db"],
             "pcgdump: --catalog needs a PATH to catalogue; try 'pcgdump --help'\n"),
            (["--catalog"], "pcgdump: option '--catalog' needs an argument; try 'pcgdump --help'\n"),
            (["--catalog=", "x"], "pcgdump: invalid database name ''; try 'pcgdump --help'\n"),
            (["--json", "--catalog", "x.db", "x"],
             "pcgdump: options '--json' and '--catalog' exclude each other; try 'pcgdump "
             "--help'\n"),
            (["--catalog", "x.db", "--diff", "x", "y"],
             "pcgdump: options '--catalog' and '--diff' exclude each other; try 'pcgdump "
             "--help'\n"),
            (["--catalog", "x.db", "--names", "x"],
             "pcgdump: --catalog holds every record; --names, --drums, --programs and --program "
             "do not go with it; try 'pcgdump --help'\n"),
        ]
        for args, message in wrong:
            done = run(pcgdump, args, cwd=top, user=False)
            equal(done.returncode, 2, f"{args}: status")
            equal(done.stderr.decode(), message, f"{args}: message")
        check(not os.path.exists(os.path.join(top, "x.db")), "no database for a wrong line")


# ---- hostile ----------------------------------------------------------------------------------

def check_hostile():
    with tempfile.TemporaryDirectory() as top:
        tree = os.path.join(top, "tree")
        make_many(tree, 20)
        os.mkfifo(os.path.join(top, "fifo.pcg"))
        os.symlink("/dev/zero", os.path.join(top, "zero.pcg"))
        # Named on the command line, a device, a FIFO and a link to a device are passed over,
        # each with a message, and the files named beside them are catalogued.
        done = run(pcgdump, ["--catalog", "cat.db", "/dev/zero", "fifo.pcg", "zero.pcg",
                             "tree/shelf1"], cwd=top, user=False, timeout=120)
        equal(done.returncode, 1, "paths that are no file: status")
        equal(done.stderr.decode(), "pcgdump: /dev/zero: not a file or a folder; passed over\n"
              "pcgdump: fifo.pcg: not a file or a folder; passed over\n"
              "pcgdump: zero.pcg: not a file or a folder; passed over\n"
              "pcgdump: 3 files: 3 added, 0 changed, 0 unchanged, 0 removed\n",
              "paths that are no file: messages and the summary")
        equal(sql(db := os.path.join(top, "cat.db"), "SELECT count(*) AS n FROM files"), [{"n": 3}],
              "the files named beside them")

        # A database path that is no regular file is refused before anything opens it.
        for database, message in (
                ("/dev/null", "pcgdump: /dev/null: not a regular file, which a catalogue is kept "
                              "in; nothing was changed\n"),
                ("/dev/full", "pcgdump: /dev/full: not a regular file, which a catalogue is kept "
                              "in; nothing was changed\n"),
                ("fifo.pcg", "pcgdump: fifo.pcg: not a regular file, which a catalogue is kept "
                             "in; nothing was changed\n"),
                ("tree", "pcgdump: tree: not a regular file, which a catalogue is kept in; "
                         "nothing was changed\n"),
                ("-", "pcgdump: -: a catalogue is kept in a file; name one, not standard input "
                      "or output\n")):
            before = os.path.exists(database + "-journal") if database.startswith("/") else False
            done = run(pcgdump, ["--catalog", database, "tree"], cwd=top, user=False, timeout=120)
            equal((done.returncode, done.stderr.decode()), (1, message), f"--catalog {database}")
            if database.startswith("/dev/") and not before:
                check(not os.path.exists(database + "-journal"), f"no {database}-journal left")
        equal(sorted(os.listdir(top)), ["cat.db", "fifo.pcg", "tree", "zero.pcg"],
              "nothing made beside the refused databases")

        # Two runs making one new catalogue at once both finish, each with all of its files:
        # the second waits for the first, whichever it is.
        for attempt in range(8):
            db = os.path.join(top, f"both{attempt}.db")
            runs = [subprocess.Popen([pcgdump, "--catalog", db, os.path.join(tree, folder)],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                    for folder in ("shelf3", "shelf4")]
            for process in runs:
                _, error = process.communicate(timeout=120)
                equal(process.returncode, 0, f"attempt {attempt}: a run beside another: "
                      f"{error.decode(errors='replace')}")
            equal(sql(db, "SELECT count(*) AS n FROM files"), [{"n": 6}],
                  f"attempt {attempt}: the files of both runs")
            equal(sql(db, "SELECT count(*) AS n FROM runs WHERE ended IS NOT NULL"), [{"n": 2}],
                  f"attempt {attempt}: both runs recorded")
            equal(integrity(db), "ok", f"attempt {attempt}: integrity_check")


# ---- moved ------------------------------------------------------------------------------------

# A catalogue as version 1 of the tool made it: rows keyed by the path as typed.
VERSION_1 = """
CREATE TABLE catalogue (tool TEXT NOT NULL, schema TEXT NOT NULL);
CREATE TABLE files (file_id INTEGER PRIMARY KEY, path BLOB NOT NULL UNIQUE,
    path_text TEXT NOT NULL, size INTEGER NOT NULL, mtime_ns INTEGER NOT NULL, sha256 BLOB,
    status INTEGER NOT NULL, message TEXT, names_offset INTEGER, names_size INTEGER,
    names_count INTEGER, names_read INTEGER, names_complete INTEGER, drums_offset INTEGER,
    drums_size INTEGER, drums_count INTEGER, drums_read INTEGER, drums_complete INTEGER,
    programs_offset INTEGER, programs_size INTEGER, programs_count INTEGER,
    programs_read INTEGER, programs_complete INTEGER);
CREATE TABLE names (file_id INTEGER NOT NULL REFERENCES files (file_id) ON DELETE CASCADE,
    "index" INTEGER NOT NULL, program TEXT NOT NULL, raw BLOB NOT NULL, sha256 BLOB NOT NULL,
    name TEXT);
CREATE UNIQUE INDEX names_by_file ON names (file_id, "index");
CREATE TABLE drum_entries (file_id INTEGER NOT NULL, "index" INTEGER NOT NULL);
CREATE TABLE programs (file_id INTEGER NOT NULL, "index" INTEGER NOT NULL, sha256 BLOB);
CREATE INDEX programs_by_bytes ON programs (sha256, file_id);
CREATE VIEW program_paths AS SELECT files.path_text AS path, programs.* FROM programs
    JOIN files USING (file_id);
CREATE VIEW shared_programs AS SELECT path_text FROM files;
CREATE VIEW damaged_files AS SELECT path_text AS path FROM files;
INSERT INTO catalogue VALUES ('pcgdump 0.2.0', 'the schema');
INSERT INTO files (file_id, path, path_text, size, mtime_ns, status) VALUES
    (4, CAST('tree/a.pcg' AS BLOB), 'tree/a.pcg', 1, 1, 0),
    (7, CAST('./tree/a.pcg' AS BLOB), './tree/a.pcg', 1, 1, 0),
    (9, CAST('tree/gone.pcg' AS BLOB), 'tree/gone.pcg', 1, 1, 3);
INSERT INTO names VALUES (4, 0, 'D11', x'00', x'00', 'Old name');
PRAGMA user_version = 1;
"""


def check_moved():
    with tempfile.TemporaryDirectory() as top:
        tree = os.path.join(top, "tree")
        os.makedirs(tree)
        generate(pcg_generate, os.path.join(tree, "a.pcg"), "--counts", "6", "2", "2")
        generate(pcg_generate, os.path.join(tree, "b.pcg"), "--counts", "3", "1", "1")
        db = os.path.join(top, "old.db")
        sql_text(db, VERSION_1)
        # A catalogue of the version before is moved to this one by the next run, from the
        # folder its paths were typed in: its rows keep their ids, the two that name one file
        # become one, and every file still there is read again.
        done = run(pcgdump, ["--catalog", "old.db", "tree/b.pcg"], cwd=top, user=False)
        equal((done.returncode, done.stderr.decode()),
              (0, "pcgdump: 2 files: 1 added, 1 changed, 0 unchanged, 0 removed\n"),
              "the run that moves the catalogue")
        equal(sql_text(db, "PRAGMA user_version"), "2\n", "the catalogue's version now")
        here = os.path.realpath(top)
        equal(sql(db, "SELECT file_id, path, given_path, status FROM files ORDER BY file_id"),
              [{"file_id": 4, "path": f"{here}/tree/a.pcg", "given_path": f"{here}/tree/a.pcg",
                "status": 0},
               {"file_id": 9, "path": f"{here}/tree/gone.pcg", "given_path": "tree/gone.pcg",
                "status": 3},
               {"file_id": 10, "path": f"{here}/tree/b.pcg", "given_path": "tree/b.pcg",
                "status": 0}],
              "the rows moved, keyed by absolute path, and the file of the run")
        equal(sql_text(db, "SELECT name FROM names WHERE file_id = 4 ORDER BY \"index\" LIMIT 2"),
              "A.Piano 1\nA.Piano 2\n", "a.pcg read again into the new tables")
        equal(sql_text(db, "SELECT count(*) FROM names WHERE file_id = 9"), "0\n",
              "a file gone has no records")
        equal(integrity(db), "ok", "integrity_check")
        done = run(pcgdump, ["--catalog", "old.db", "--prune", "tree"], cwd=top, user=False)
        equal(done.stderr.decode(),
              "pcgdump: 2 files: 0 added, 0 changed, 2 unchanged, 1 removed\n",
              "the next run finds the moved rows as they are")


# ---- progress ---------------------------------------------------------------------------------

def check_progress():
    with tempfile.TemporaryDirectory() as top:
        tree = os.path.join(top, "tree")
        os.makedirs(tree)
        generate(pcg_generate, os.fsencode(tree) + b"/" + ODD_NAME, "--counts", "5", "1", "1")
        generate(pcg_generate, os.path.join(tree, "b.pcg"), "--counts", "5", "1", "1")
        main, terminal = pty.openpty()
        # The file named first is the first handled, and the first line shows it.
        process = subprocess.Popen([pcgdump, "--catalog", "cat.db",
                                    os.fsencode(tree) + b"/" + ODD_NAME, "tree"], cwd=top,
                                   stdout=subprocess.DEVNULL, stderr=terminal)
        os.close(terminal)
        shown = b""
        # Read until the run ends and the terminal closes, however long a loaded machine takes.
        while True:
            ready, _, _ = select.select([main], [], [])
            if not ready:
                break
            try:
                chunk = os.read(main, 4096)
            except OSError:
                break
            if not chunk:
                break
            shown += chunk
        equal(process.wait(), 0, "status on a terminal")
        os.close(main)
        check(b"3 of 3 files" in shown, f"the progress line {shown!r} counts the files")
        check(b"files/s" in shown, "the progress line has the rate")
        check(b"/tree/odd \xff?[31m name.pcg" in shown, f"the odd path is shown harmless: {shown!r}")
        check(b"\x1b" not in shown.replace(b"\x1b[K", b""), "no control byte from a path")
        # The file named first is met again in the folder, and found as it was just read.
        check(shown.endswith(b"\r\npcgdump: 3 files: 2 added, 0 changed, 1 unchanged, 0 "
                             b"removed\r\n"),
              f"the summary after the progress line: {shown!r}")
        done = run(pcgdump, ["--catalog", "pipe.db", "tree"], cwd=top, user=False)
        equal((done.returncode, done.stderr),
              (0, b"pcgdump: 2 files: 2 added, 0 changed, 0 unchanged, 0 removed\n"),
              "nothing of the progress into a pipe, only the summary")


cases = {"tree": check_tree, "incremental": check_incremental, "killed": check_killed,
         "refused": check_refused, "progress": check_progress, "hostile": check_hostile,
         "moved": check_moved}
if case not in cases:
    skip(f"no case {case}")
cases[case]()
for failure in failures[:60]:
    print(f"FAILED: {failure}")
if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print(f"catalogue case {case}: passed")
