#!/usr/bin/env python3
"""pcgdump -r refuses a document that does not say what it would write: a record's "index",
"slot", "program" and "kind" and a kit's "kit" that disagree with where the record stands and
what it is, kits of no entry, of more than 60, or of fewer before another kit; a label with a
NUL in it and anything behind a NUL byte; a string longer than any member takes; a size or an
offset beyond the reach of the header's 32-bit fields; a section's "remainder" and "complete"
that disagree with what its offset and size give of the file written. Each case is a change to the demo's
document, its message typed here, with its place: status 2, nothing written, -o's file as it
was. The documents that follow the rules (records renumbered after a removal, kits swapped with
their labels and places) are written, and read back as they say.

    revert_shape_test.py PCGDUMP SOURCE_DIR
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

pcgdump, source_dir = sys.argv[1:3]
failures = []
work = tempfile.mkdtemp(prefix="pcgdump-revert-shape-")


def fail(what, message):
    failures.append(f"{what}: {message}")


def run(args, data=None):
    result = subprocess.run([pcgdump] + args, input=data, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)
    result.stderr = result.stderr.replace(b"\r\n", b"\n")
    return result


demo_path = os.path.join(source_dir, "examples", "demo.pcg")
with open(demo_path, "rb") as f:
    demo = f.read()
base = json.loads(run(["--json", demo_path]).stdout)


def copy():
    return json.loads(json.dumps(base))


def record_end(text, opening):
    """The column of the closing brace of the object that begins with `opening`, which the
    one-line text holds once."""
    start = text.index(opening)
    assert text.count(opening) == 1, opening
    _, end = json.JSONDecoder().raw_decode(text, start)
    return end


def at(needle):
    """The place is the last character of needle, which the text holds once."""
    return ("needle", needle)


def at_end_of(opening):
    """The place is the closing brace of the object that begins with opening."""
    return ("object", opening)


def edit(changes):
    def apply(d):
        changes(d)
        return json.dumps(d)
    return apply


def set_kind(index, kind):
    def change(d):
        d["programs"]["records"][index]["kind"] = kind
    return change


def programs(d):
    return d["programs"]["records"]


def kits(d):
    return d["drums"]["kits"]


def program_opening(index, program, kind):
    return f'{{"index": {index}, "program": "{program}", "kind": "{kind}"'


def nul_label(d):
    programs(d)[0]["osc1"]["pan"] = {"label": "R03\u0000junk"}


LONG = "a" * (128 * 1024) + "XYZ"

# Each case: what, the document's text made from the demo's, where the message points, and the
# message behind the place.
CASES = [
    ("a kind that is none", edit(set_kind(0, "banana")),
     at_end_of(program_opening(0, "D11", "banana")),
     '/programs/records/0: "kind" is "banana", but the record is "single" by its osc_mode'),
    ("double where osc_mode is 0", edit(set_kind(0, "double")),
     at_end_of(program_opening(0, "D11", "double")),
     '/programs/records/0: "kind" is "double", but the record is "single" by its osc_mode'),
    ("single where osc_mode is 1", edit(set_kind(1, "single")),
     at_end_of(program_opening(1, "D12", "single")),
     '/programs/records/1: "kind" is "single", but the record is "double" by its osc_mode'),
    ("a drum program called single", edit(set_kind(64, "single")),
     at_end_of(program_opening(64, "Dr7", "single")),
     '/programs/records/64: "kind" is "single", but the record is "drum", a drum program by '
     'its place'),
    ("a kit label that is none", edit(lambda d: kits(d)[0].update(kit="nonsense")),
     at('"kit": "nonsense"'),
     '/drums/kits/0/kit: expected "Dr7", the label of the kit\'s place, found "nonsense"'),
    ("kits swapped with their labels", edit(lambda d: d["drums"].update(kits=kits(d)[::-1])),
     at('"kit": "Dr8"'),
     '/drums/kits/0/kit: expected "Dr7", the label of the kit\'s place, found "Dr8"'),
    ("a kit of 120 entries",
     edit(lambda d: kits(d).__setitem__(0, {"kit": "Dr7", "entries": kits(d)[0]["entries"]
                                            + kits(d)[1]["entries"]})),
     ("nth", '{"index": 60, "slot": 0,', 0, 1),
     "/drums/kits/0/entries/60: a kit holds at most 60 entries"),
    ("an empty kit", edit(lambda d: kits(d)[1].update(entries=[])), at('"entries": []'),
     "/drums/kits/1/entries: a kit holds 1 to 60 entries, found none"),
    ("a short kit before another",
     edit(lambda d: kits(d)[0].update(entries=kits(d)[0]["entries"][:30])),
     ("nth", '{"kit": "Dr8"', 0, 1),
     "/drums/kits/1: only the last kit may hold fewer than 60 entries; the kit before holds 30"),
    ("a program label that is none",
     edit(lambda d: programs(d)[3].update(program="D99")), at('"program": "D99"'),
     '/programs/records/3/program: expected "D14", the label of the record\'s place, found '
     '"D99"'),
    ("two names' indexes swapped",
     edit(lambda d: (d["names"]["records"][0].update(index=1),
                     d["names"]["records"][1].update(index=0))),
     ("nth", '{"index": 1, "program": "D11"', 0, len('{"index": 1')),
     "/names/records/0/index: expected 0, the record's place in its section, found 1"),
    ("a record copied with its index",
     edit(lambda d: programs(d).__setitem__(33, json.loads(json.dumps(programs(d)[0])))),
     ("nth", '{"index": 0, "program": "D11", "kind"', 1, len('{"index": 0')),
     "/programs/records/33/index: expected 33, the record's place in its section, found 0"),
    ("a record copied with its program label",
     edit(lambda d: programs(d).__setitem__(33, dict(programs(d)[0], index=33))),
     at('{"index": 33, "program": "D11"'),
     '/programs/records/33/program: expected "D52", the label of the record\'s place, found '
     '"D11"'),
    ("a slot edited",
     edit(lambda d: kits(d)[0]["entries"][3].update(slot=4)), at('{"index": 3, "slot": 4'),
     "/drums/kits/0/entries/3/slot: expected 3, the entry's place in its kit, found 4"),
    ("an entry's index edited",
     edit(lambda d: kits(d)[1]["entries"][0].update(index=0)),
     ("nth", '{"index": 0, "slot": 0,', 1, len('{"index": 0')),
     "/drums/kits/1/entries/0/index: expected 60, the record's place in its section, found 0"),
    ("a label with a NUL in it", edit(nul_label), at('{"label": "R03\\u0000junk"'),
     "/programs/records/0/osc1/pan/label: expected a label, found a text with U+0000 in it"),
    ("garbage behind a NUL", lambda d: json.dumps(d) + "\0GARBAGE{{{", ("column", len(json.dumps(base)) + 1),
     "not JSON: a NUL byte, which ends no document"),
    ("a NUL alone behind the document", lambda d: json.dumps(d) + "\0",
     ("column", len(json.dumps(base)) + 1), "not JSON: a NUL byte, which ends no document"),
    # The reader holds 65,536 bytes of a string and its NUL; it cuts the input as it takes the
    # 65,538th.
    ("a string longer than any member",
     edit(lambda d: d["names"]["records"][0].update(name=LONG)),
     ("after", '"name": "aaaaaaaaaa', len('"name": "'), 65538),
     "/names/records/0/name: a string longer than any member takes, 65536 bytes"),
    ("a key longer than any member", lambda d: json.dumps({LONG: 1, **d}),
     ("after", '{"aaaaaaaaaa', len('{"'), 65538),
     "a string longer than any member takes, 65536 bytes"),
    ("a count that is not the section's", edit(lambda d: d["header"].update(names_count=5)),
     at_end_of('{"raw": "4B4F5247'),
     '/header: "names_count" is 5, but the section\'s size makes it 66'),
    ("a size beyond the header's reach", edit(lambda d: d["header"].update(size=2**40)),
     at('"size": 1099511627776'),
     "/header/size: expected an integer from 88 to 8589934592, found 1099511627776"),
    ("an offset beyond the header's reach",
     edit(lambda d: d["outside"].append({"offset": 2**40, "bytes": "FF"})),
     at('"offset": 1099511627776'),
     "/outside/0/offset: expected an integer from 0 to 8589934592, found 1099511627776"),
]


def outside_runs(runs, size):
    def change(d):
        d["outside"] += runs
        d["header"]["size"] = size
    return change


def header(sections):
    """An 88-byte header with the magic and the directory (offset, size) of the three sections."""
    h = bytearray(88)
    h[0:4] = b"KORG"
    for entry, (offset, size) in zip((24, 40, 56), sections):
        h[entry:entry + 4] = offset.to_bytes(4, "little", signed=True)
        h[entry + 4:entry + 8] = size.to_bytes(4, "little", signed=True)
    return bytes(h)


# A damaged file whose sections overlap: the second name record is the first program record's
# name, which its bytes begin with.
overlapping = (header([(88, 20), (262, 0), (98, 164)]) + b"Piano\0\0\0\0\0" + b"Pad"
               + bytes(7) + bytes(range(154)))


def overlapping_document():
    path = os.path.join(work, "overlapping.pcg")
    with open(path, "wb") as f:
        f.write(overlapping)
    document = json.loads(run(["--json", path]).stdout)
    os.unlink(path)
    return document


def name_edited_in_overlap(_):
    document = overlapping_document()
    document["names"]["records"][1]["name"] = "Sad"
    return json.dumps(document)


def agreeing_runs():
    document = copy()
    outside_runs([{"offset": 14212, "bytes": "FF"}, {"offset": 14212, "bytes": "FF"}],
                 14213)(document)
    return json.dumps(document)


def fixture_document(image, change=None):
    """The document of a file of these bytes, changed."""
    path = os.path.join(work, "fixture.pcg")
    with open(path, "wb") as f:
        f.write(image)
    document = json.loads(run(["--json", path]).stdout)
    os.unlink(path)
    if change:
        change(document)
    return json.dumps(document)


# Header-only files whose drum section runs past the file's end, lies in the header, or has a
# negative offset; and one whose name section the file's end cuts after its first record.
drums_past_end = header([(88, 0), (88, 5), (88, 0)])
drums_in_header = header([(88, 0), (0, 5), (88, 0)])
drums_before_start = header([(88, 0), (-5, 3), (88, 0)])
names_cut = header([(88, 20), (88, 0), (88, 0)]) + b"Piano\0\0\0\0\0"


def end_of_text(text):
    """The refusals of the layout point behind the document's last character."""
    return len(text) + 1


# Bytes given twice, or not at all: the layout's refusals, at the document's end.
GIVEN = [
    ("a run outside over D11's name", edit(lambda d: d.update(outside=[{"offset": 88,
                                                                         "bytes": "FFFF"}])),
     "/outside/0: gives the byte at offset 88 the value 0xFF, where /names/records/0 gives it "
     "0x41"),
    ("the names section where the drums are",
     edit(lambda d: d["header"].update(names_offset=d["header"]["drums_offset"])),
     "/drums/kits/0/entries/0: gives the byte at offset 748 the value 0x47, where "
     "/names/records/0 gives it 0x41"),
    ("two runs outside at one offset",
     edit(outside_runs([{"offset": 14212, "bytes": "FF"}, {"offset": 14212, "bytes": "FE"}],
                       14213)),
     "/outside/1: gives the byte at offset 14212 the value 0xFE, where /outside/0 gives it 0xFF"),
    ("bytes no place gives", edit(outside_runs([{"offset": 14220, "bytes": "FF"}], 14221)),
     "/outside: no place of the document gives the bytes from offset 14212 to 14219"),
    ("a size far behind the bytes",
     edit(outside_runs([{"offset": 2**32, "bytes": "FF"}], 2**32 + 1)),
     "/outside: no place of the document gives the bytes from offset 14212 to 4294967295"),
]


def set_member(section, key, value):
    return lambda d: d[section].update({key: value})


def names_cut_grown(d):
    """The cut file's document, grown by bytes outside the records, so that the name section's
    size reaches a second whole record that the document does not hold."""
    d["header"]["size"] = 108
    d["outside"].append({"offset": 98, "bytes": "00" * 10})


# A section's remainder and "complete" checked against the file written: its records and
# remainder hold what its offset and size give of the file, and it is complete where it ends
# within the file.
SECTIONS = [
    ("a program section run past the file's end, said complete",
     edit(lambda d: d["header"].update(programs_size=d["header"]["programs_size"] + 1)),
     "/programs/complete: expected false: the section runs past the file's end"),
    ("a section past the end of a header-only file, said complete",
     lambda _: fixture_document(drums_past_end, set_member("drums", "complete", True)),
     "/drums/complete: expected false: the section runs past the file's end"),
    ("a section within the file, said incomplete",
     lambda _: fixture_document(drums_in_header, set_member("drums", "complete", False)),
     "/drums/complete: expected true: the section ends within the file"),
    ("a section at a negative offset, said complete",
     lambda _: fixture_document(drums_before_start, set_member("drums", "complete", True)),
     "/drums/complete: expected false: the section's offset is negative"),
    ("a section in the header without its remainder",
     lambda _: fixture_document(drums_in_header, set_member("drums", "remainder", "")),
     "/drums/remainder: expected 5 bytes, found 0: the bytes behind the section's records that "
     "its offset and size give of the file"),
    ("a name section's size grown behind its records",
     edit(lambda d: d["header"].update(names_size=d["header"]["names_size"] + 5)),
     "/names/remainder: expected 5 bytes, found 0: the bytes behind the section's records that "
     "its offset and size give of the file"),
    ("a section's size reaching a record the document does not hold",
     lambda _: fixture_document(names_cut, names_cut_grown),
     "/header/names_size: the section's records and remainder hold 10 bytes, where its offset "
     "and size give 20 of the file"),
]


def given_twice():
    existing = os.path.join(work, "existing.pcg")
    for what, make, message in GIVEN + SECTIONS + [
            ("a name edited that the programs' bytes also give", name_edited_in_overlap,
             "/programs/records/0: gives the byte at offset 98 the value 0x50, where "
             "/names/records/1 gives it 0x53")]:
        text = make(copy())
        with open(existing, "wb") as f:
            f.write(b"what was there")
        for args in (["-r", "-"], ["-r", "-", "-o", existing]):
            result = run(args, text.encode())
            expected = f"pcgdump: (standard input):1:{end_of_text(text)}: {message}\n"
            err = result.stderr.decode("utf-8", "replace")
            if result.returncode != 2 or err != expected or result.stdout:
                fail(what, f"{args}: status {result.returncode}, said {err!r}, expected "
                     f"{expected!r}")
        with open(existing, "rb") as f:
            if f.read() != b"what was there":
                fail(what, "-o's file was changed")
    # Where two places give the same bytes, the file holds them once.
    for what, document, expected in (
            ("two runs outside that agree", agreeing_runs(), demo + b"\xFF"),
            ("a file whose sections overlap, unedited", json.dumps(overlapping_document()),
             overlapping),
            ("a section past the file's end, unedited", fixture_document(drums_past_end),
             drums_past_end),
            ("a section in the header, unedited", fixture_document(drums_in_header),
             drums_in_header),
            ("a section at a negative offset, unedited", fixture_document(drums_before_start),
             drums_before_start),
            ("a section cut by the file's end, unedited", fixture_document(names_cut),
             names_cut)):
        result = run(["-r", "-"], document.encode())
        if result.returncode != 0 or result.stdout != expected:
            fail(what, f"status {result.returncode}, said {result.stderr!r}")


def column_of(text, place):
    kind = place[0]
    if kind == "needle":
        needle = place[1]
        assert text.count(needle) == 1, needle
        return text.index(needle) + len(needle)
    if kind == "object":
        return record_end(text, place[1])
    if kind == "nth":
        _, needle, n, length = place
        start = -1
        for _ in range(n + 1):
            start = text.index(needle, start + 1)
        return start + length
    if kind == "after":
        # The place behind `count` characters of a string whose first lies `skip` into needle.
        _, needle, skip, count = place
        return text.index(needle) + skip + count + 1
    return place[1]


def refusals():
    existing = os.path.join(work, "existing.pcg")
    doc = os.path.join(work, "doc.json")
    for what, make, place, message in CASES:
        text = make(copy())
        with open(existing, "wb") as f:
            f.write(b"what was there")
        with open(doc, "w", encoding="utf-8") as f:
            f.write(text)
        column = column_of(text, place)
        for args, name in ((["-r", "-"], "(standard input)"),
                           (["-r", doc, "-o", existing], doc)):
            result = run(args, text.encode() if args[1] == "-" else None)
            expected = f"pcgdump: {name}:1:{column}: {message}\n"
            err = result.stderr.decode("utf-8", "replace")
            if result.returncode != 2 or err != expected or result.stdout:
                fail(what, f"{args[1]}: status {result.returncode}, said {err!r}, expected "
                     f"{expected!r}")
        with open(existing, "rb") as f:
            if f.read() != b"what was there":
                fail(what, "-o's file was changed")
        left = [n for n in os.listdir(work) if n not in ("existing.pcg", "doc.json")]
        if left:
            fail(what, f"left {left}")


def places(records):
    """The records renumbered to where they stand, each with its place's label."""
    for i, record in enumerate(records):
        record["index"] = i
        record["program"] = (f"D{i // 8 + 1}{i % 8 + 1}" if i < 64 else "Dr" + chr(55 + i % 8))
    return records


def accepted():
    """Documents that say what is written: the file read back gives their values."""
    def removed(d):
        del d["names"]["records"][5]
        del programs(d)[5]
        places(d["names"]["records"])
        places(programs(d))
        # The first drum program moves below the 65th place, where a record is a normal
        # program again, single or double as its osc_mode says.
        programs(d)[63]["kind"] = "double" if programs(d)[63]["osc_mode"]["value"] else "single"

    def swapped(d):
        d["drums"]["kits"] = kits(d)[::-1]
        for k, kit in enumerate(kits(d)):
            kit["kit"] = f"Dr{k + 7}"
            for s, entry in enumerate(kit["entries"]):
                entry["index"] = 60 * k + s
    for what, change in (("a record removed, the others renumbered", removed),
                         ("the kits swapped, with their labels and places", swapped)):
        document = copy()
        change(document)
        result = run(["-r", "-"], json.dumps(document).encode())
        if result.returncode != 0:
            fail(what, f"status {result.returncode}: {result.stderr!r}")
            continue
        back = os.path.join(work, "back.pcg")
        with open(back, "wb") as f:
            f.write(result.stdout)
        again = json.loads(run(["--json", back]).stdout)
        os.unlink(back)
        for section in ("names", "programs"):
            if [r.get("raw", r.get("name_raw")) for r in again[section]["records"]] != \
                    [r.get("raw", r.get("name_raw")) for r in document[section]["records"]]:
                fail(what, f"the {section} read back are not the document's")
            if [(r["index"], r["program"], r.get("kind")) for r in again[section]["records"]] != \
                    [(r["index"], r["program"], r.get("kind")) for r in document[section]["records"]]:
                fail(what, f"the {section}' places read back are not the document's")
        if [[e["raw"] for e in k["entries"]] for k in kits(again)] != \
                [[e["raw"] for e in k["entries"]] for k in kits(document)]:
            fail(what, "the kits read back are not the document's")


try:
    refusals()
    given_twice()
    accepted()
finally:
    shutil.rmtree(work)
for failure in failures:
    print("FAILED:", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
