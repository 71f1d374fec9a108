#!/usr/bin/env python3
"""pcgdump --json of several files: one line for each file, in the order named (JSON Lines).

Every file of the dump fuzzer's regression corpus, the demo, generated files, a file cut short,
files that are not PCG files and paths that cannot be read, in one run: each line parses with a
strict parser; the line of a PCG file is the document of --json of that file alone, byte for
byte once that document's line breaks and indents are taken out, and validates against the JSON
Schema; the line of any other file holds its path, status 1 and the message said of it (typed
here). The run's status is the worst of the files', and standard input may be one of them.

    json_lines_test.py PCGDUMP PCG_GENERATE SOURCE_DIR [SYSTEM]

Exits 77 (skipped) when the jsonschema module is missing.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("skipped: python3's jsonschema module is not installed (Debian: python3-jsonschema)")
    sys.exit(77)

pcgdump, pcg_generate, source_dir = sys.argv[1:4]
# Windows opens no folder as a file, and says so in words of its own.
on_windows = len(sys.argv) > 4 and sys.argv[4] == "Windows"
failures = []


def fail(what, message):
    failures.append(f"{what}: {message}")


def reject_constant(name):
    raise ValueError(f"not JSON: {name}")


def reject_duplicates(pairs):
    keys = [k for k, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ValueError(f"duplicate keys in {keys}")
    return dict(pairs)


def strict_parse(data):
    """JSON as RFC 8259 has it: UTF-8, no NaN or Infinity, no key twice in an object."""
    text = data.decode("utf-8", errors="strict")
    return json.loads(text, parse_constant=reject_constant, object_pairs_hook=reject_duplicates)


with open(os.path.join(source_dir, "docs", "pcgdump.schema.json"), "rb") as f:
    schema = strict_parse(f.read())
validator = jsonschema.Draft202012Validator(schema)

# The line of a file that gave no document.
error_line_schema = {
    "type": "object",
    "properties": {
        "path": {"type": "string"},
        "status": {"const": 1},
        "error": {"type": "string", "minLength": 1},
    },
    "required": ["path", "status", "error"],
    "additionalProperties": False,
}


def run(args, stdin=None):
    return subprocess.run([pcgdump, *args], capture_output=True, check=False,
                          stdin=stdin if stdin is not None else subprocess.DEVNULL)


def one_line(document):
    """The document as the pretty form writes it, with every line break and its indent gone."""
    return re.sub(rb"\n *", b"", document) + b"\n"


def check_run(what, paths, messages, stdin_path=None, extra=()):
    """Runs --json over paths and checks each line against --json of its file alone; messages
    holds, for each path that is no PCG file, the error its line must carry."""
    stdin = open(stdin_path, "rb") if stdin_path else None
    result = run(["--json", *extra, *paths], stdin)
    if stdin:
        stdin.close()
    lines = result.stdout.split(b"\n")
    if lines[-1] != b"":
        fail(what, "the output does not end with a line end")
    lines = lines[:-1]
    if len(lines) != len(paths):
        fail(what, f"{len(lines)} lines for {len(paths)} files")
        return None
    worst = 0
    for path, line in zip(paths, lines):
        where = f"{what}, {path}"
        try:
            document = strict_parse(line)
        except ValueError as error:
            fail(where, f"does not parse: {error}")
            continue
        if path in messages:
            if document != {"path": path, "status": 1, "error": messages[path]}:
                fail(where, f"the line is {document}")
            for error in jsonschema.Draft202012Validator(error_line_schema).iter_errors(document):
                fail(where, f"the error line is invalid: {error.message}")
            worst = 1
            continue
        if stdin_path and path == "-":
            with open(stdin_path, "rb") as f:
                alone = run(["--json", *extra, "-"], f)
        else:
            alone = run(["--json", *extra, path])
        if alone.returncode == 1:
            fail(where, "a file without a document got a document")
            continue
        if line + b"\n" != one_line(alone.stdout):
            fail(where, "the line is not the document of --json of the file alone on one line")
        if document != strict_parse(alone.stdout):
            fail(where, "the line and --json of the file alone hold different documents")
        for error in list(validator.iter_errors(document))[:3]:
            fail(where, f"invalid at {list(error.absolute_path)}: {error.message}")
        rank = {0: 0, 4: 1, 3: 2, 1: 3}
        if rank[alone.returncode] > rank[worst]:
            worst = alone.returncode
    if result.returncode != worst:
        fail(what, f"status {result.returncode}, the worst of the files' is {worst}")
    return result


with tempfile.TemporaryDirectory(prefix="pcgdump-json-lines-") as work:
    demo = os.path.join(source_dir, "examples", "demo.pcg")
    small = os.path.join(work, "small.pcg")
    subprocess.run([pcg_generate, "--counts", "3", "61", "2", small], check=True)
    cut = os.path.join(work, "cut.pcg")
    with open(demo, "rb") as f, open(cut, "wb") as out:
        out.write(f.read()[:5000])
    notes = os.path.join(work, "notes.pcg")
    with open(notes, "wb") as out:
        out.write(b"not a bank\n")
    missing = os.path.join(work, "missing.pcg")
    messages = {
        notes: f"{notes} is not a KORG pcg file",
        missing: f"{missing}: No such file or directory",
        work: f"{work}: Is a directory",
    }

    # Every kind of file at once, in an order that puts each kind between others.
    mixed = [demo, notes, small, missing, cut, work, demo]
    check_run("mixed", [p for p in mixed if not (on_windows and p == work)], messages)
    # Only whole files: status 0; a file cut short makes it 3; a missing program 4, which a
    # file cut short outweighs, and no report outweighs both.
    check_run("whole files", [demo, small], {})
    check_run("a cut file", [small, cut], {})
    check_run("a program missing", [demo, small], {}, extra=["--program", "D88"])
    check_run("cut and missing", [small, cut], {}, extra=["--program", "D88"])
    check_run("no report and cut", [cut, missing, small], messages)
    # The listings narrow every line as they narrow the document of a file alone.
    check_run("names only", [demo, small], {}, extra=["--names"])
    # Standard input among the files.
    check_run("standard input", [demo, "-", small], {}, stdin_path=small)

    # The whole corpus of damaged files in one run.
    corpus = os.path.join(source_dir, "fuzz", "regression", "dump")
    corpus_files = [os.path.join(corpus, name) for name in sorted(os.listdir(corpus))]
    corpus_messages = {}
    for path in corpus_files:
        alone = run(["--json", path])
        if alone.returncode == 1:
            said = alone.stderr.decode("utf-8", errors="replace").replace("\r\n", "\n")
            corpus_messages[path] = said.rstrip("\n")
    result = check_run("the corpus", corpus_files, corpus_messages)
    if result is not None and not corpus_messages:
        fail("the corpus", "holds no file without a document, so the error lines go unchecked")

    # Messages still go to standard error, as for a file alone.
    result = run(["--json", demo, notes, missing])
    expected = f"{notes} is not a KORG pcg file\n{missing}: No such file or directory\n"
    if result.stderr.decode().replace("\r\n", "\n") != expected:
        fail("standard error", f"says {result.stderr!r}")

    # One file alone: the document as it always was, its lines broken and indented.
    result = run(["--json", demo])
    if not result.stdout.startswith(b'{\n  "'):
        fail("one file", "its document is not the indented one")

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("every line is the document of its file alone, or the error of a file that gave none")
