#!/usr/bin/env python3
"""pcgdump --json on every file of the dump fuzzer's regression corpus, the demo and files of
the generator: the document parses with a strict parser, validates against the JSON Schema with
a real validator, holds every byte of each record it lists, and has the report's exit status
(with the report's message and nothing on standard output where there is no report).

    json_schema_test.py PCGDUMP PCG_GENERATE SOURCE_DIR

Exits 77 (skipped) when the jsonschema module is missing.
"""
import json
import os
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("skipped: python3's jsonschema module is not installed (Debian: python3-jsonschema)")
    sys.exit(77)

pcgdump, pcg_generate, source_dir = sys.argv[1:4]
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
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)


def run(args):
    return subprocess.run([pcgdump, *args], capture_output=True, check=False)


def section(header, name):
    return header[f"{name}_offset"], header[f"{name}_size"], header[f"{name}_count"]


def check_bytes(what, contents, offset, size, records, record_size, raw_of):
    """Each listed record's bytes are the file's bytes at its place in the section."""
    for record in records:
        start = offset + record["index"] * record_size
        expected = contents[start:start + record_size].hex().upper()
        if raw_of(record) != expected:
            fail(what, f"record {record['index']} holds {raw_of(record)}, the file {expected}")
            return


def check_document(what, path, document):
    with open(path, "rb") as f:
        contents = f.read()
    header = document["header"]
    if header["raw"] != contents[:88].hex().upper():
        fail(what, "the header's bytes are not the file's")
    listings = [("names", 10, "records"), ("drums", 22, "kits"), ("programs", 164, "records")]
    for name, record_size, key in listings:
        offset, size, count = section(header, name)
        listing = document[name]
        if key == "kits":
            records = [entry for kit in listing["kits"] for entry in kit["entries"]]
            for number, kit in enumerate(listing["kits"]):
                if kit["kit"] != f"Dr{number + 7}":
                    fail(what, f"kit {number} is labelled {kit['kit']}")
        else:
            records = listing["records"]
        if [r["index"] for r in records] != list(range(len(records))):
            fail(what, f"the {name} are not every record in order")
        if listing["read"] != len(records):
            fail(what, f"{name}: read {listing['read']}, listed {len(records)}")
        if listing["complete"] != (listing["read"] == max(count, 0)):
            fail(what, f"{name}: complete is {listing['complete']} after {listing['read']} of {count}")
        if name == "names":
            check_bytes(what, contents, offset, size, records, record_size, lambda r: r["name_raw"])
        else:
            check_bytes(what, contents, offset, size, records, record_size, lambda r: r["raw"])


def check_file(what, path):
    report = run([path])
    result = run(["--json", path])
    if result.returncode != report.returncode:
        fail(what, f"--json exits {result.returncode}, the report {report.returncode}")
    if result.stderr != report.stderr:
        fail(what, f"--json says {result.stderr!r}, the report {report.stderr!r}")
    if report.returncode == 1:
        if result.stdout:
            fail(what, "--json prints a document where the report prints nothing")
        return
    try:
        document = strict_parse(result.stdout)
    except ValueError as error:
        fail(what, f"does not parse: {error}")
        return
    errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
    for error in errors[:3]:
        fail(what, f"invalid at {list(error.absolute_path)}: {error.message}")
    if errors:
        return
    incomplete = not all(document[name]["complete"] for name in ("names", "drums", "programs"))
    if incomplete != (result.returncode == 3):
        fail(what, f"status {result.returncode} with a listing incomplete: {incomplete}")
    if document["path"] != path:
        fail(what, f"path {document['path']!r}")
    check_document(what, path, document)


corpus = os.path.join(source_dir, "fuzz", "regression", "dump")
files = [(name, os.path.join(corpus, name)) for name in sorted(os.listdir(corpus))]
files.append(("demo", os.path.join(source_dir, "examples", "demo.pcg")))

with tempfile.TemporaryDirectory(prefix="pcgdump-json-") as work:
    generated = {
        "counts-66-120-66": ["--counts", "66", "120", "66"],
        "counts-0-0-0": ["--counts", "0", "0", "0"],
        "counts-70-61-3": ["--counts", "70", "61", "3"],
        "size-200000": ["--size", "200000"],
    }
    for name, args in generated.items():
        path = os.path.join(work, name + ".pcg")
        subprocess.run([pcg_generate, *args, path], check=True)
        files.append((name, path))
    # A file the header points past, cut inside its last program record.
    with open(os.path.join(work, "counts-66-120-66.pcg"), "rb") as f:
        whole = f.read()
    cut = os.path.join(work, "cut.pcg")
    with open(cut, "wb") as f:
        f.write(whole[:-100])
    files.append(("cut inside a program", cut))

    # Names of every byte value but NUL, ten to a name: each byte is the code point of its
    # number once the document is parsed.
    every_byte = bytes(range(1, 256)) + b"\x00" * 5
    names = [every_byte[i:i + 10] for i in range(0, len(every_byte), 10)]
    header = bytearray(88)
    header[0:4] = b"KORG"
    header[24:28] = (88).to_bytes(4, "little")
    header[28:32] = (len(every_byte)).to_bytes(4, "little")
    all_bytes = os.path.join(work, "every-byte.pcg")
    with open(all_bytes, "wb") as f:
        f.write(bytes(header) + every_byte)
    files.append(("names of every byte value", all_bytes))
    document = strict_parse(run(["--json", all_bytes]).stdout)
    shown = [record["name"] for record in document["names"]["records"]]
    if shown != [name.rstrip(b"\x00").decode("latin-1") for name in names]:
        fail("names of every byte value", f"shown as {shown!r}")

    for what, path in files:
        check_file(what, path)

    # The path keeps its UTF-8, and a byte that is not UTF-8 becomes U+FFFD. Windows takes neither
    # a '"' nor a byte that is not UTF-8 in a file's name, and node hands a WebAssembly program its
    # arguments as text, with U+FFFD already in place of such a byte.
    paths = [(b"caf\xc3\xa9 \"x\".pcg", 'café "x".pcg'), (b"caf\xe9.pcg", "caf\ufffd.pcg")]
    target = os.environ.get("PCGDUMP_TARGET")
    if target == "windows":
        print("not checked on Windows: paths with '\"' and with bytes that are no UTF-8")
        paths = []
    elif target == "wasm":
        print("not checked in WebAssembly: a path with bytes that are no UTF-8")
        paths = paths[:1]
    for name, shown in paths:
        path = os.path.join(os.fsencode(work), name)
        with open(path, "wb") as f:
            f.write(whole)
        result = subprocess.run([pcgdump, "--json", path], capture_output=True, check=False)
        document = strict_parse(result.stdout)
        if document["path"] != os.path.join(work, shown):
            fail(repr(name), f"path shown as {document['path']!r}")

# What the command line chooses to show: only the chosen sections, each as in the whole
# document, and only the chosen programs, which still validate.
demo = os.path.join(source_dir, "examples", "demo.pcg")
whole_demo = strict_parse(run(["--json", demo]).stdout)
choices = [
    (["--names"], ["names"], None),
    (["--drums", "--programs"], ["drums", "programs"], None),
    (["--program", "D23", "--program", "Dr8"], ["programs"], ["D23", "Dr8"]),
    (["--names", "--program", "D11"], ["names", "programs"], ["D11"]),
]
for args, shown, programs in choices:
    what = " ".join(args)
    result = run(["--json", *args, demo])
    document = strict_parse(result.stdout)
    for error in list(validator.iter_errors(document))[:3]:
        fail(what, f"invalid at {list(error.absolute_path)}: {error.message}")
    present = [name for name in ("names", "drums", "programs") if name in document]
    if present != shown or result.returncode != 0:
        fail(what, f"shows {present} with status {result.returncode}")
    for name in shown:
        chosen, full = document[name], whole_demo[name]
        if programs is not None and name == "programs":
            full = dict(full, records=[r for r in full["records"] if r["program"] in programs])
        if chosen != full:
            fail(what, f"its {name} differ from the whole document's")

# The schema describes every document pcgdump -r takes, and none it refuses: the demo's
# document with one edit, each typed here, is valid exactly where -r makes a file of it.
def edited(pointer, value):
    document = json.loads(json.dumps(whole_demo))
    *parents, last = pointer.strip("/").split("/")
    node = document
    for key in parents:
        node = node[int(key)] if isinstance(node, list) else node[key]
    node[last] = value
    return document


E = "/drums/kits/0/entries/0"
R = "/programs/records/0"
merged_kit = dict(whole_demo["drums"]["kits"][0])
merged_kit["entries"] = [entry for kit in whole_demo["drums"]["kits"] for entry in kit["entries"]]
edits = [
    ("a pan by its label alone", True, edited(E + "/pan", {"label": "CNT"})),
    ("a key by its value alone", True, edited(E + "/key", {"value": 60})),
    ("a key label in any case", True, edited(E + "/key", {"label": "c4"})),
    ("a bit field by one part alone", True, edited(R + "/voice_flags", {"mono": {"label": "Mono"}})),
    ("a flag part by its value alone", True, edited(R + "/voice_flags/hold", {"value": True})),
    ("an output pair by its label alone", True, edited(R + "/osc1/outputs", {"label": "C=1  D=2"})),
    ("a drum's output pair by one nibble", True, edited(E + "/cd_pair", {"c": 1})),
    ("time signs by one sign", True, edited(R + "/osc1/vdf_kbd_time_signs", {"at": "+"})),
    ("a labelled field with neither value nor label", False, edited(E + "/pan", {})),
    ("a bit field with no member", False, edited(R + "/mg_flags", {})),
    ("a name of eleven characters", False, edited("/names/records/0/name", "ABCDEFGHIJK")),
    ("a number as an object", False, edited(R + "/delay", {"value": 3})),
    ("a flag part's value as a number", False, edited(R + "/voice_flags/hold", {"value": 1})),
    ("a kit of 120 entries", False,
     edited("/drums/kits", [merged_kit] + whole_demo["drums"]["kits"][2:])),
]
for what, taken, document in edits:
    valid = validator.is_valid(document)
    result = subprocess.run([pcgdump, "-r", "-"], input=json.dumps(document).encode(),
                            capture_output=True, check=False)
    if valid != taken:
        fail(what, f"the schema finds it {'valid' if valid else 'invalid'}")
    if (result.returncode == 0) != taken:
        fail(what, f"pcgdump -r answers {result.returncode}: {result.stderr.decode()!r}")

for failure in failures:
    print("FAILED", failure)
print(f"{len(files)} files checked, {len(failures)} failures")
sys.exit(1 if failures else 0)
