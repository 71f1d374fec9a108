#!/usr/bin/env python3
"""Checks a document of `pcgdump --diff --json` as a consumer would read it.

    diff_json_check.py SCHEMA DOCUMENT [TEXT]

Parses the document strictly (no duplicate keys, no NaN or Infinity, nothing after it),
validates it against the draft 2020-12 schema, and, given the text form of the same comparison,
checks that the two name the same changes in the same order. Exits 0 when all holds, 1 when
something does not, and 77 when jsonschema is not installed.
"""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("SKIPPED: python3's jsonschema is not installed")
    sys.exit(77)


def reject_duplicates(pairs):
    keys = [key for key, _ in pairs]
    for key in keys:
        if keys.count(key) > 1:
            raise ValueError(f"duplicate key {key!r}")
    return dict(pairs)


def reject_constant(name):
    raise ValueError(f"{name} is not JSON")


def strict_load(path):
    with open(path, encoding="utf-8") as f:
        return json.loads(f.read(), object_pairs_hook=reject_duplicates,
                          parse_constant=reject_constant)


def text_start(change):
    """The start of the text form's line for a change: where, and what changed."""
    where = change["where"]
    if change["change"] in ("moved", "copied"):
        return f"{change['from']} {change['change']} to {where}"
    if change["change"] != "changed":
        return f"{where} {change['change']}"
    if change.get("uninterpreted"):
        return f"{where} byte 0x{change['offset']:02X}"
    return f"{where} {change['field']}"


def change_lines(path):
    """The text form's change lines: neither the file lines, nor headings, nor empty lines."""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        lines = f.read().split("\n")
    return [line for line in lines if " -> " in line or line.endswith(" added")
            or line.endswith(" removed") or " added: " in line or " removed: " in line
            or " moved to " in line or " copied to " in line]


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__)
        return 2
    schema = strict_load(sys.argv[1])
    jsonschema.Draft202012Validator.check_schema(schema)
    try:
        document = strict_load(sys.argv[2])
    except ValueError as fault:
        print(f"FAILED: the document is no strict JSON: {fault}")
        return 1
    errors = sorted(jsonschema.Draft202012Validator(schema).iter_errors(document),
                    key=lambda e: list(e.path))
    for error in errors:
        print(f"FAILED: {list(error.path)}: {error.message}")
    if errors:
        return 1
    if len(sys.argv) == 4:
        lines = change_lines(sys.argv[3])
        changes = document["changes"]
        if len(lines) != len(changes):
            print(f"FAILED: {len(changes)} changes in JSON, {len(lines)} change lines in text")
            return 1
        for line, change in zip(lines, changes):
            start = text_start(change)
            if line != start and not line.startswith((start + " ", start + ":")):
                print(f"FAILED: the text line {line!r} does not begin with {start!r}")
                return 1
    print(f"valid: {len(document['changes'])} changes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
