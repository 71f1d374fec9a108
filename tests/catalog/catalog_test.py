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
                b"tree/alias.pcg", b"extra.bin", b"tree/" + ODD_TEXT}
    return expected, modes_bind()


def check_records(db, file_id, document, path):
    """Every record row of a file against its JSON document's records, and the columns of each
    table against the document's names."""
    names = document["names"]["records"]
    programs = document["programs"]["records"]
    drums = [(kit["kit"], entry) for kit in document["drums"]["kits"] for entry in kit["entries"]]
    tables = {
        "names": [dict(record_columns(r), raw=r["name_raw"]) for r in names],
        "drum_entries": [dict(record_columns(e), kit=kit) for kit, e in drums],
        "programs": [record_columns(r) for r in programs],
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
        equal(done.stderr, b"", "standard error, which is not a terminal")
        db = os.path.join(top, "cat.db")
        equal(integrity(db), "ok", "integrity_check")
        files = sql(db, selectable(db, "files"))
        paths = {bytes.fromhex(f["path"]) for f in files}
        equal(paths, expected, "the files catalogued")
        for row in files:
            path = bytes.fromhex(row["path"])
            shown = path.decode("utf-8", errors="replace")
            equal(row["path_text"], shown, f"{shown}: path_text")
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
            equal(row["path_text"], document["path"], f"{shown}: path_text against the JSON")
            for section in ("names", "drums", "programs"):
                for column in ("offset", "size", "count"):
                    equal(row[f"{section}_{column}"], document["header"][f"{section}_{column}"],
                          f"{shown}: {section}_{column}")
                equal(row[f"{section}_read"], document[section]["read"], f"{shown}: read")
                equal(row[f"{section}_complete"], int(document[section]["complete"]),
                      f"{shown}: {section}_complete")
            check_records(db, row["file_id"], document, shown)
        # The three cases the report and the JSON judge apart, by hand.
        by_path = {bytes.fromhex(f["path"]): f for f in files}
        names70 = by_path[b"tree/Sub/deeper/names70.pcg"]
        equal((names70["status"], names70["names_read"], names70["names_complete"]), (0, 66, 0),
              "70 names cut after 66: complete for the report, not for the section")
        cut_file = by_path[b"tree/cut.pcg"]
        equal((cut_file["status"], cut_file["programs_complete"]), (3, 0), "the cut file")
        equal(by_path[b"tree/text.pcg"]["message"], "tree/text.pcg is not a KORG pcg file",
              "the text file's message")
        equal(by_path[b"tree/" + ODD_TEXT]["message"], "tree/odd ?[2J text.pcg is not a KORG pcg "
              "file", "the message of a file named with a control sequence")
        damaged = sql(db, "SELECT path, status, incomplete FROM damaged_files ORDER BY path")
        want = [{"path": "tree/Sub/deeper/names70.pcg", "status": 0, "incomplete": "names"},
                {"path": "tree/cut.pcg", "status": 3, "incomplete": "programs"},
                {"path": "tree/text.pcg", "status": 1, "incomplete": ""}]
        if locked:
            want.insert(2, {"path": "tree/locked.pcg", "status": 1, "incomplete": ""})
        want.insert(-1, {"path": "tree/odd \x1b[2J text.pcg", "status": 1, "incomplete": ""})
        equal(damaged, want, "the view damaged_files")


# ---- incremental ------------------------------------------------------------------------------

def file_ids(db):
    return {r["path_text"]: r["file_id"] for r in sql(db, "SELECT path_text, file_id FROM files")}


def check_incremental():
    with tempfile.TemporaryDirectory() as top:
        tree = os.path.join(top, "tree")
        os.makedirs(tree)
        for name in ("a", "b", "c", "d"):
            generate(pcg_generate, os.path.join(tree, f"{name}.pcg"), "--counts", "6", "2", "2")
        cut(os.path.join(tree, "e.pcg"), os.path.join(tree, "a.pcg"), 100)
        db = os.path.join(top, "cat.db")
        args = ["--catalog", "cat.db", "tree"]
        equal(run(pcgdump, args, cwd=top, user=False).returncode, 3, "first run, e.pcg cut")
        first = file_ids(db)
        equal(len(first), 5, "files after the first run")

        # New bytes under the same size and time: not read again.
        a = os.path.join(tree, "a.pcg")
        facts = os.stat(a)
        with open(a, "r+b") as f:
            f.write(b"KORG" + b"\x00" * 20)
        os.utime(a, ns=(facts.st_atime_ns, facts.st_mtime_ns))
        # A new time: read again.
        b = os.path.join(tree, "b.pcg")
        os.utime(b, ns=(facts.st_atime_ns, facts.st_mtime_ns + 1000000000))
        # A new path: read as a new file; the old path's rows stay until --prune.
        os.rename(os.path.join(tree, "c.pcg"), os.path.join(tree, "moved.pcg"))
        os.remove(os.path.join(tree, "d.pcg"))
        done = run(pcgdump, args, cwd=top, user=False)
        equal(done.returncode, 3, "second run: e.pcg is still cut, though not read again")
        second = file_ids(db)
        equal(second["tree/a.pcg"], first["tree/a.pcg"], "a.pcg, same size and time: kept")
        equal(sql_text(db, "SELECT name FROM names JOIN files USING (file_id) "
                           "WHERE path_text = 'tree/a.pcg' AND \"index\" = 0"),
              "A.Piano 1\n", "a.pcg's rows are the ones read before")
        check(second["tree/b.pcg"] != first["tree/b.pcg"], "b.pcg, a new time: read again")
        equal(second["tree/e.pcg"], first["tree/e.pcg"], "e.pcg unchanged: kept")
        check("tree/moved.pcg" in second, "moved.pcg is catalogued")
        check("tree/c.pcg" in second and "tree/d.pcg" in second,
              "without --prune the rows of files gone stay")

        done = run(pcgdump, ["--catalog", "cat.db", "--prune", "tree"], cwd=top, user=False)
        equal(done.returncode, 3, "the pruning run")
        third = file_ids(db)
        equal(sorted(third), ["tree/a.pcg", "tree/b.pcg", "tree/e.pcg", "tree/moved.pcg"],
              "--prune removes the files no longer there")
        gone = ", ".join(str(first[p]) for p in ("tree/c.pcg", "tree/d.pcg"))
        for table in ("names", "drum_entries", "programs"):
            equal(sql(db, f"SELECT count(*) AS n FROM {table} WHERE file_id IN ({gone})"),
                  [{"n": 0}], f"--prune removes the {table} of files gone")
            equal(sql(db, f"SELECT count(*) AS n FROM {table} WHERE file_id NOT IN "
                          "(SELECT file_id FROM files)"), [{"n": 0}], f"{table} without a file")
        os.remove(os.path.join(tree, "e.pcg"))
        done = run(pcgdump, ["--catalog", "cat.db", "--prune", "tree"], cwd=top, user=False)
        equal(done.returncode, 0, "every file left is complete")
        equal(integrity(db), "ok", "integrity_check")


# ---- killed -----------------------------------------------------------------------------------

FINGERPRINT = """
SELECT path_text, size, mtime_ns, hex(sha256) AS sha256, status, message,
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
SELECT path_text FROM files f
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
    return {r["path_text"]: r for r in sql(db, FINGERPRINT)}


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
        equal(run(pcgdump, ["--catalog", "killed.db", "tree"], cwd=top, user=False).returncode, 3,
              "the run after the kills")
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
        sql_text(db, "CREATE TABLE t (x); PRAGMA user_version = 7")
        refuses(top, db, f"pcgdump: {db}: a catalogue of version 7; this pcgdump writes "
                "version 1; nothing was changed", "another version")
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
        # SQLite names the failure; the system's reason follows where SQLite kept it.
        check(message.startswith(f"pcgdump: {db}: cannot be written: ") and
              message.count("\n") == 1, f"out of room: message {message!r}")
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
            equal(done.stderr, b"pcgdump: tree/shelf3: Permission denied\n",
                  "a folder that cannot be read: message")
            equal(len(fingerprints(os.path.join(top, "closed.db"))), 34,
                  "the files of the other folders")

        # A path that is not there is said and makes status 1; the others are catalogued.
        done = run(pcgdump, ["--catalog", "paths.db", "nowhere", "tree/shelf1"], cwd=top,
                   user=False)
        equal(done.returncode, 1, "a missing path: status")
        equal(done.stderr, b"pcgdump: nowhere: No such file or directory\n",
              "a missing path: message")
        equal(len(fingerprints(os.path.join(top, "paths.db"))), 6, "the other path's files")

        wrong = [
            (["--prune", "x.pcg"], "pcgdump: --prune goes with --catalog; try 'pcgdump --help'\n"),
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
        while True:
            ready, _, _ = select.select([main], [], [], 10)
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
        done = run(pcgdump, ["--catalog", "pipe.db", "tree"], cwd=top, user=False)
        equal((done.returncode, done.stderr), (0, b""), "nothing of it into a pipe")


cases = {"tree": check_tree, "incremental": check_incremental, "killed": check_killed,
         "refused": check_refused, "progress": check_progress}
if case not in cases:
    skip(f"no case {case}")
cases[case]()
for failure in failures[:60]:
    print(f"FAILED: {failure}")
if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print(f"catalogue case {case}: passed")
