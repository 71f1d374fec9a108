#!/usr/bin/env python3
"""pcgdump -r and docs/pcgdump.schema.json agree on the document's shape: documents made from the
--json documents of small generated files by one mutation each (a member dropped, retyped, given
an edge value, an unknown member added, an object's members reordered, a member given twice),
chosen by a fixed seed, are read by -r and validated by a real JSON Schema validator (Draft
2020-12). Every document -r writes validates; every document it refuses for its shape (an
unknown or missing member, a wrong type, a value out of its range) fails validation. A
reordered document writes the same file, and a member given twice is refused.

    revert_schema_agreement_test.py PCGDUMP PCG_GENERATE SOURCE_DIR
"""
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("SKIPPED: python3-jsonschema is not installed (.ci/install-deps installs it)")
    sys.exit(77)

pcgdump, pcg_generate, source_dir = sys.argv[1:4]
with open(os.path.join(source_dir, "docs", "pcgdump.schema.json"), encoding="utf-8") as f:
    schema = json.load(f)
validator = jsonschema.Draft202012Validator(schema)
failures = []
work = tempfile.mkdtemp(prefix="pcgdump-revert-schema-")

# The reasons of -r's refusals that are about the document's shape, which the schema describes;
# the others (a record's place, a label no value has, bytes given twice) are not its to say.
SHAPE_REASONS = ("unknown member", "missing member", "expected an", "expected true or false",
                 "nested too deep")
NOT_SHAPE = ("the record's place", "the entry's place", "the label of", "found U+")


def fail(what, message):
    failures.append(f"{what}: {message}")


def revert(text):
    result = subprocess.run([pcgdump, "-r", "-"], input=text.encode("utf-8"),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return result.returncode, result.stdout, result.stderr.decode("utf-8", "replace")


def reason_of(message):
    """The reason of a refusal, behind its place: "pcgdump: NAME:L:C: /pointer: reason"."""
    rest = message.split(": ", 2)[-1].strip()
    if rest.startswith("/"):
        rest = rest.split(": ", 1)[-1]
    return rest


def is_shape(reason):
    return reason.startswith(SHAPE_REASONS) and not any(n in reason for n in NOT_SHAPE)


def places(node, at=()):
    """Every place of the document: (path, value)."""
    yield at, node
    if isinstance(node, dict):
        for key, value in node.items():
            yield from places(value, at + (key,))
    elif isinstance(node, list):
        for i, value in enumerate(node):
            yield from places(value, at + (i,))


def get(node, path):
    for key in path:
        node = node[key]
    return node


EDGES = (-1, 0, 1, 7, 15, 16, 31, 32, 59, 60, 63, 64, 127, 128, 255, 256, 65535, 65536,
         2**31 - 1, 2**31, -2**31 - 1, 2**33, 2**33 + 1, 2**63)
TYPES = (None, True, False, "x", "", 1.5, 7, [], {})


def mutate(rng, document):
    """One mutation of a copy of the document: what was done, and the text."""
    document = json.loads(json.dumps(document))
    all_places = [(p, v) for p, v in places(document) if p]
    path, value = rng.choice(all_places)
    parent = get(document, path[:-1])
    last = path[-1]
    where = "/" + "/".join(str(k) for k in path)
    kind = rng.choice(("drop", "retype", "edge", "unknown", "reorder", "twice"))
    if kind == "drop" and isinstance(parent, dict):
        del parent[last]
    elif kind == "retype":
        parent[last] = rng.choice([t for t in TYPES if type(t) is not type(value)])
    elif kind == "edge" and isinstance(value, int) and not isinstance(value, bool):
        parent[last] = rng.choice(EDGES)
    elif kind == "unknown" and isinstance(value, dict):
        value["no_such_member"] = 1
    elif kind == "reorder" and isinstance(value, dict) and len(value) > 1:
        keys = list(value)
        rng.shuffle(keys)
        reordered = {k: value[k] for k in keys}
        value.clear()
        value.update(reordered)
    elif kind == "twice" and isinstance(parent, dict):
        text = json.dumps(document)
        member = json.dumps(last) + ": " + json.dumps(value)
        # The member written again behind itself, where the text holds it once.
        if text.count(member) == 1:
            return f"{where} given twice", text.replace(member, member + ", " + member), "twice"
        return None
    else:
        return None
    return f"{kind} {where}", json.dumps(document), kind


def check(base_text, base_file, what, text, kind):
    status, out, err = revert(text)
    document = json.loads(text)
    valid = validator.is_valid(document)
    if kind == "twice":
        if status != 2 or "a member given twice" not in err:
            fail(what, f"status {status}, said {err!r}")
        return
    if status == 0:
        if not valid:
            error = next(validator.iter_errors(document))
            fail(what, f"-r wrote it, but the schema refuses it: {error.message[:200]} at "
                       f"{'/'.join(str(p) for p in error.absolute_path)}")
        if kind == "reorder" and out != base_file:
            fail(what, "the members reordered write another file")
    elif status == 2:
        reason = reason_of(err)
        if is_shape(reason) and valid:
            fail(what, f"-r refuses its shape ({err.strip()}), but the schema takes it")
    else:
        fail(what, f"status {status}: {err!r}")


def main():
    rng = random.Random(32)
    for counts in ((3, 61, 2), (1, 1, 66), (0, 0, 0)):
        path = os.path.join(work, "small.pcg")
        subprocess.run([pcg_generate, "--counts"] + [str(c) for c in counts] + [path], check=True)
        with open(path, "rb") as f:
            data = f.read()
        text = subprocess.run([pcgdump, "--json", path], stdout=subprocess.PIPE,
                              check=True).stdout.decode()
        document = json.loads(text)
        if not validator.is_valid(document):
            fail(f"the document of {counts}", "does not validate")
        status, out, err = revert(text)
        if status != 0 or out != data:
            fail(f"the document of {counts}", f"does not write the file: {err!r}")
        done = 0
        while done < 150:
            made = mutate(rng, document)
            if made is None:
                continue
            done += 1
            what, mutated, kind = made
            check(text, data, f"{counts}: {what}", mutated, kind)


try:
    main()
finally:
    shutil.rmtree(work)
for failure in failures:
    print("FAILED:", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
