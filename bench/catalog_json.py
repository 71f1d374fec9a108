#!/usr/bin/env python3
"""What a user would do today to catalogue a collection without pcgdump --catalog: run
`pcgdump --json` on each file and insert its records with Python's sqlite3 module, into tables
whose columns are the document's fields flattened by the catalogue's naming rule, in batches of
256 files. The benchmark times it against pcgdump --catalog on the same files.

    catalog_json.py PCGDUMP DB FOLDER
"""
import json
import os
import sqlite3
import subprocess
import sys

pcgdump, db_path, folder = sys.argv[1:4]


def flatten(record):
    """A record's columns: a block's fields behind its name, {"value", "label"} as the field
    and the field with "_label", a bit field's parts behind the field's name."""
    out = {}

    def field(name, value):
        if not isinstance(value, dict):
            out[name] = value
            return
        for key, part in value.items():
            if key == "value":
                out[name] = int(part) if isinstance(part, bool) else part
            elif key == "label":
                out[f"{name}_label"] = part
            elif isinstance(part, dict):
                v = part["value"]
                out[f"{name}_{key}"] = int(v) if isinstance(v, bool) else v
                if "label" in part:
                    out[f"{name}_{key}_label"] = part["label"]
            else:
                out[f"{name}_{key}"] = part

    for key, value in record.items():
        if key in ("osc1", "osc2"):
            for inner, inner_value in value.items():
                field(f"{key}_{inner}", inner_value)
        else:
            field(key, value)
    return out


db = sqlite3.connect(db_path)
db.execute("PRAGMA journal_mode = WAL")
db.execute("PRAGMA synchronous = NORMAL")
db.execute("CREATE TABLE IF NOT EXISTS files (file_id INTEGER PRIMARY KEY, path TEXT UNIQUE, "
           "size INTEGER, mtime_ns INTEGER, status INTEGER, message TEXT)")
made = set()
statements = {}


def insert(table, row):
    """Inserts a row, making its table from the first row's columns."""
    if table not in made:
        columns = ", ".join(f'"{c}"' for c in row)
        db.execute(f"CREATE TABLE IF NOT EXISTS {table} ({columns})")
        made.add(table)
        statements[table] = (f"INSERT INTO {table} VALUES ({', '.join('?' * len(row))})",
                             list(row))
    sql, order = statements[table]
    db.execute(sql, [row.get(c) for c in order])


def catalogue(path):
    facts = os.stat(path)
    done = subprocess.run([pcgdump, "--json", path], capture_output=True, check=False)
    cursor = db.execute("INSERT INTO files (path, size, mtime_ns, status, message) "
                        "VALUES (?, ?, ?, ?, ?)",
                        (path, facts.st_size, facts.st_mtime_ns, done.returncode,
                         done.stderr.decode(errors="replace").strip() or None))
    file_id = cursor.lastrowid
    if not done.stdout:
        return
    document = json.loads(done.stdout)
    for record in document["names"]["records"]:
        insert("names", dict(file_id=file_id, **flatten(record)))
    for kit in document["drums"]["kits"]:
        for entry in kit["entries"]:
            insert("drum_entries", dict(file_id=file_id, kit=kit["kit"], **flatten(entry)))
    for record in document["programs"]["records"]:
        insert("programs", dict(file_id=file_id, **flatten(record)))


count = 0
for top, folders, names in os.walk(folder):
    folders.sort()
    for name in sorted(names):
        if name.lower().endswith(".pcg"):
            catalogue(os.path.join(top, name))
            count += 1
            if count % 256 == 0:
                db.commit()
db.commit()
db.close()
