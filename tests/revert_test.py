#!/usr/bin/env python3
"""pcgdump -r, as a user runs it: the document of --json turned back into the same bytes for
every file of the dump fuzzer's regression corpus, the demo, files of the generator in every
shape it makes, files cut inside a record, with gaps and bytes behind the last section, and with
sections that overlap or lie partly outside the file, through a pipe and with -o; a table of
refused documents, each with its message typed here, status 2, nothing on standard output, and
-o's file left as it was; the output file, which appears whole or not at all.

    revert_test.py PCGDUMP PCG_GENERATE SOURCE_DIR
"""
import atexit
import json
import os
import pty
import re
import shutil
import struct
import subprocess
import sys
import tempfile

pcgdump, pcg_generate, source_dir = sys.argv[1:4]
# The system the tool was built for: a Windows build has no file modes, no /dev/full and no
# console in a pty.
target_system = sys.argv[4] if len(sys.argv) > 4 else "Linux"
on_windows = target_system == "Windows"
failures = []
work = tempfile.mkdtemp(prefix="pcgdump-revert-")
# The folder and all the test wrote in it go when the test ends, whatever its end.
atexit.register(shutil.rmtree, work, True)


def fail(what, message):
    failures.append(f"{what}: {message}")


def run(args, data=None, stdout=subprocess.PIPE):
    result = subprocess.run([pcgdump] + args, input=data, stdout=stdout, stderr=subprocess.PIPE)
    # Standard error is text, whose lines end in CR LF on Windows: its messages are compared as
    # lines, in one place.
    result.stderr = result.stderr.replace(b"\r\n", b"\n")
    return result


def skip_part(what, why):
    print(f"SKIPPED {what}: {why}")


def path(name):
    return os.path.join(work, name)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)
    return path(name)


def read(name):
    with open(name, "rb") as f:
        return f.read()


# ---- Round trips -------------------------------------------------------------------------------


def header(sections):
    """An 88-byte header with the magic and the directory (offset, size) of the three sections."""
    h = bytearray(88)
    h[0:4] = b"KORG"
    for entry, (offset, size) in zip((24, 40, 56), sections):
        struct.pack_into("<ii", h, entry, offset, size)
    return bytes(h)


def pattern(count, seed):
    return bytes((seed + 37 * i) % 256 for i in range(count))


def made_files():
    """Files of every kind the round trip must hold for, by name."""
    files = {}
    corpus = os.path.join(source_dir, "fuzz", "regression", "dump")
    for name in sorted(os.listdir(corpus)):
        files["corpus " + name] = read(os.path.join(corpus, name))
    demo = read(os.path.join(source_dir, "examples", "demo.pcg"))
    files["demo"] = demo
    for args in (["--counts", "0", "0", "0"], ["--counts", "3", "1", "1"],
                 ["--counts", "5", "61", "2"], ["--counts", "66", "0", "66"],
                 ["--counts", "70", "121", "80"], ["--size", "40000"], []):
        out = path("generated.pcg")
        subprocess.run([pcg_generate] + args + [out], check=True)
        files["generated " + " ".join(args)] = read(out)
    # Cut inside the header's last byte, inside a name, a drum entry and a program record.
    for cut in (88, 93, 748 + 30, 3388 + 100, 3388 + 164 * 5 + 1, len(demo) - 1):
        files[f"demo cut at {cut}"] = demo[:cut]
    names = pattern(30, 1)
    drums = pattern(44, 2)
    programs = pattern(164 * 2 + 7, 3)
    # Gaps before, between and behind the sections, and a section's tail of bytes.
    names_at, drums_at = 88 + 5, 88 + 5 + 30 + 9
    programs_at = drums_at + 44 + 3
    gappy = bytearray(header([(names_at, 30), (drums_at, 44), (programs_at, 164 * 2 + 7)]))
    gappy += pattern(5, 9) + names + pattern(9, 10) + drums + pattern(3, 11) + programs
    gappy += b"TRAILER" * 20
    files["gaps and trailing bytes"] = bytes(gappy)
    # Sections laid in another order than the directory's, overlapping, and one partly outside.
    body = pattern(400, 5)
    files["overlapping"] = header([(100, 60), (120, 44), (90, 164)]) + body
    files["partly outside"] = header([(88, 20), (300, 400), (96, 200)]) + body
    files["negative and huge"] = header([(-5, 20), (2**31 - 1, 22), (88, 2**31 - 1)]) + body
    return files


def round_trips():
    for what, data in made_files().items():
        source = write("source.pcg", data)
        doc = run(["--json", source])
        if doc.returncode not in (0, 3):
            # A file the tool finds no PCG file has no document to turn back.
            if doc.stdout:
                fail(what, "no document, yet output")
            continue
        piped = run(["-r", "-"], doc.stdout)
        if piped.returncode != 0 or piped.stdout != data:
            fail(what, f"-r - gives other bytes (status {piped.returncode}: {piped.stderr!r})")
        out = path("out.pcg")
        to_file = run(["-r", "-o", out, write("doc.json", doc.stdout)])
        if to_file.returncode != 0 or read(out) != data or to_file.stdout:
            fail(what, f"-r -o gives other bytes (status {to_file.returncode})")
        same = run(["--diff", source, out])
        if same.returncode != 0:
            fail(what, f"--diff of the round trip answers {same.returncode}: {same.stdout!r}, "
                       f"standard error {same.stderr!r}")


def laid_out_again():
    """A record removed: the sections back to back from the first one's offset, the bytes outside
    the records before it where they were, the others behind the last section."""
    names, drums, programs = pattern(30, 1), pattern(44, 2), pattern(164 * 2 + 7, 3)
    before, between, after, trailer = pattern(5, 9), pattern(9, 10), pattern(3, 11), b"TRAILER" * 20
    data = (header([(93, 30), (132, 44), (179, 335)]) + before + names + between + drums + after
            + programs + trailer)
    doc = json.loads(run(["--json", write("gappy.pcg", data)]).stdout)
    del doc["programs"]["records"][0]
    # The record behind it moves to its place, and says so.
    doc["programs"]["records"][0].update(index=0, program="D11")
    result = run(["-r", "-"], json.dumps(doc).encode())
    expected = (header([(93, 30), (123, 44), (167, 171)]) + before + names + drums
                + programs[164:] + between + after + trailer)
    if result.returncode != 0 or result.stdout != expected:
        fail("a record removed", f"status {result.returncode}: {result.stderr!r}")


# ---- Refused documents ----------------------------------------------------------------------

HEX0 = "00"


def small_document():
    """The document of a small file: a name, a drum entry and a program, made by --json."""
    data = (header([(88, 10), (98, 22), (120, 164)]) + b"Piano\0\0\0\0\0" + pattern(22, 7)
            + b"Pad\0\0\0\0\0\0\0" + pattern(154, 8) + b"\x01\x02")
    source = write("small.pcg", data)
    return json.loads(run(["--json", source]).stdout), data


def locate(text, needle):
    """The line and column of the last character of needle, which the text holds once; a blank
    in needle stands for any white space, none included."""
    pattern = r"\s*".join(re.escape(word) for word in needle.split())
    found = list(re.finditer(pattern, text))
    assert len(found) == 1, needle
    end = found[0].end() - 1
    line = text.count("\n", 0, end) + 1
    return line, end - (text.rfind("\n", 0, end) + 1) + 1


def set_at(document, pointer, value):
    *parents, last = pointer.strip("/").split("/")
    node = document
    for key in parents:
        node = node[int(key)] if isinstance(node, list) else node[key]
    if value is DELETE:
        del node[last]
    elif isinstance(node, list):
        node[int(last)] = value
    else:
        node[last] = value


DELETE = object()

P = "/programs/records/0"
# Each refusal: what is done to the small file's document, the text whose last character the
# message points at, and the message after the place.
EDIT_REFUSALS = [
    ("u8 of 256", [(P + "/osc1/vdf_cutoff", 256)], '"vdf_cutoff": 256',
     P + "/osc1/vdf_cutoff: expected an integer from 0 to 255, found 256"),
    ("s8 of -129", [(P + "/interval", -129)], '"interval": -129',
     P + "/interval: expected an integer from -128 to 127, found -129"),
    ("masked u8", [("/drums/kits/0/entries/0/pan", {"value": 32})], '"pan": { "value": 32',
     "/drums/kits/0/entries/0/pan/value: expected an integer from 0 to 31, found 32"),
    ("fraction", [(P + "/delay", 1.5)], '"delay": 1.5',
     P + "/delay: expected an integer from 0 to 255, found the number 1.5"),
    ("a string for a number", [(P + "/delay", "7")], '"delay": "7"',
     P + "/delay: expected an integer from 0 to 255, found a string"),
    ("null", [(P + "/mg_js", None)], '"mg_js": null',
     P + "/mg_js: expected an integer from 0 to 255, found null"),
    ("an array for a block", [(P + "/osc2", [])], '"osc2": [',
     P + "/osc2: expected an object, found an array"),
    ("a number for a flag", [(P + "/voice_flags/hold/value", 1)], '"hold": { "value": 1',
     P + "/voice_flags/hold/value: expected true or false, found the number 1"),
    ("a key label that is no note", [(P + "/osc1/vdf_kbd_key", {"label": "Q4"})],
     '"vdf_kbd_key": { "label": "Q4" }',
     P + "/osc1/vdf_kbd_key: no value has the label \"Q4\""),
    ("an oscillator mode neither single nor double", [(P + "/osc_mode", {"label": "Triple"})],
     '"osc_mode": { "label": "Triple" }',
     P + "/osc_mode: no value has the label \"Triple\""),
    ("a fallback label", [(P + "/fx1_type", {"label": "FX???"})], '"fx1_type": { "label": "FX???" }',
     P + "/fx1_type: \"FX???\" is a fallback label, which names no value; give the value"),
    ("label and value disagree", [(P + "/osc1/pan", {"value": 3, "label": "R03"})],
     '"pan": { "value": 3, "label": "R03" }',
     P + "/osc1/pan: the label \"R03\" and the value 3 disagree"),
    ("part label and value disagree",
     [(P + "/voice_flags/mono", {"value": True, "label": "Poly"})], '"mono": { "value": true, "label": "Poly" }',
     P + "/voice_flags/mono: the label \"Poly\" and the value 1 disagree"),
    ("a sign that is none", [(P + "/osc2/vda_kbd_time_signs/at", "*")], '"at": "*"',
     P + "/osc2/vda_kbd_time_signs/at: expected a sign: \"0\", \"+\", \"-\" or \"?\", found \"*\""),
    ("a name too long", [("/names/records/0/name", "Grand Piano")], '"name": "Grand Piano"',
     "/names/records/0/name: expected a text of at most 10 characters, each U+0000 to U+00FF, "
     "found more"),
    ("a character no byte maps to", [(P + "/name", "Pad\u20ac")], '"name": "Pad\\u20ac"',
     P + "/name: expected a text of at most 10 characters, each U+0000 to U+00FF, found U+20AC"),
    ("raw bytes too few", [("/drums/kits/0/entries/0/raw", "00")], '"raw": "00"',
     "/drums/kits/0/entries/0/raw: expected 22 bytes in upper-case hexadecimal, two digits a "
     "byte, found 2 digits"),
    ("raw bytes in lower case", [("/header/magic_raw", "4b4f5247")], '"magic_raw": "4b4f5247"',
     "/header/magic_raw: expected 4 bytes in upper-case hexadecimal, two digits a byte, found a "
     "character that is no such digit"),
    ("an unknown member", [(P + "/osc1/cutoff", 3)], '"cutoff"',
     P + "/osc1/cutoff: unknown member in an oscillator block"),
    ("an unknown member at the top", [("/extra", True)], '"extra"',
     "/extra: unknown member in the document"),
    ("a missing member", [(P + "/raw", DELETE)], "behind osc2",
     P + ": missing member \"raw\""),
    ("a missing value", [(P + "/osc1_sound", {})], '"osc1_sound": { }',
     P + "/osc1_sound: missing member \"value\" or \"label\""),
    ("a missing size", [("/header/size", DELETE)], None, "/header: missing member \"size\""),
    ("a magic that is not KORG", [("/header/magic", "DORG")], None,
     "/header: the magic is not \"KORG\": the file would be no PCG file"),
    ("a size beyond the bytes", [("/header/size", 1000)], "at the end",
     "/header/size: the document's bytes end before the file's size"),
    ("a size short of the bytes", [("/header/size", 100)], "at the end",
     "/header/size: the document holds bytes beyond the file's size"),
    ("a version to come", [("/version", 3)], '"version": 3',
     "/version: expected an integer from 1 to 2, found 3"),
    ("a negative offset of outside", [("/outside", [{"offset": -1, "bytes": ""}])],
     '"offset": -1', "/outside/0/offset: expected an integer from 0 to 8589934592, found -1"),
]


def labels_as_words():
    """Labels are read in any case, with or without the blanks the report pads them with, and a
    document without a version, as the tool wrote them before labels were words, is read too."""
    base, data = small_document()
    if base.get("version") != 2:
        fail("labels as words", f"the document's version is {base.get('version')!r}, not 2")
    if base["programs"]["records"][0]["mg_flags"]["sync"]["label"] != "SYNC":
        fail("labels as words", "the small file's sync is not on")
    document = json.loads(json.dumps(base))
    del document["version"]
    program = document["programs"]["records"][0]
    # The program record lies at 88 + 10 + 22 = 120; its bytes from offset 10 on are
    # pattern(154, 8): voice_flags (11) 0x2D, mg_flags (29) 0xC7, osc1's pan (40 + 46) 4,
    # fx1_type (135) 25, fx_switches (143) 0x41.
    program["voice_flags"]["hold"] = {"label": "on "}
    program["mg_flags"]["sync"] = {"label": "off"}
    program["osc1"]["pan"] = {"label": "r03"}
    program["fx1_type"] = {"label": "EXITER"}
    program["fx_switches"]["fx2_on"] = {"value": True, "label": "On"}
    program["fx_switches"]["fx1_on"] = {"label": "ON "}
    result = run(["-r", "-"], json.dumps(document).encode())
    expected = bytearray(data)
    for offset, byte in ((11, 0x2F), (29, 0x47), (86, 18), (135, 28), (143, 0x45)):
        expected[120 + offset] = byte
    if result.returncode != 0 or result.stdout != bytes(expected):
        fail("labels as words", f"status {result.returncode}, {result.stderr!r}; the bytes "
             f"{'are' if result.stdout == bytes(expected) else 'are not'} those expected")


def refusals():
    base, data = small_document()
    existing = write("existing.pcg", b"what was there")
    for what, edits, needle, message in EDIT_REFUSALS:
        document = json.loads(json.dumps(base))
        for pointer, value in edits:
            set_at(document, pointer, value)
        text = json.dumps(document, indent=1)
        if needle == "at the end":
            # A refusal of the whole document points behind its last character.
            line, column = text.count("\n") + 1, len(text) - text.rfind("\n")
        elif needle is None or what == "a missing member":
            # The message points at the closing brace of the record: the header's, or the
            # program's, behind its last member, osc2.
            after, indent = ("\"osc2\"", "\n   }") if needle else ("\"header\"", "\n }")
            start = text.index(after)
            before = text[:text.index(indent, start) + len(indent)]
            line, column = before.count("\n") + 1, len(before) - before.rfind("\n") - 1
        else:
            line, column = locate(text, needle)
        expect_refusal(what, text.encode(), f"doc.json:{line}:{column}: {message}", existing)
    # Documents that are no JSON, or not the whole file's.
    whole = json.dumps(base, indent=1)
    names_only = run(["--json", "--names", path("small.pcg")]).stdout.decode()
    lines = names_only.count("\n")
    cut = whole[:whole.index('"raw": "') + 12]
    piano = locate(whole, '"name": "Piano"')
    for what, text, message in [
        ("not JSON", "PCG\n", "doc.json:1:1: not JSON: invalid value"),
        ("empty", "", "doc.json:1:1: not JSON: the document is empty"),
        ("truncated", cut, f"doc.json:{cut.count(chr(10)) + 1}:{len(cut) - cut.rfind(chr(10))}: "
         "/header/raw: not JSON: missing a closing quotation mark in string"),
        ("a second document", whole + "\n{}", f"doc.json:{whole.count(chr(10)) + 2}:1: not JSON: "
         "the document root must not be followed by other values"),
        ("a list at the top", "[]", "doc.json:1:1: expected an object, found an array"),
        ("invalid UTF-8 in a name", whole.replace('"name": "Piano"', '"name": "Pi\xe9no"'),
         f"doc.json:{piano[0]}:{piano[1]}: /names/records/0/name: not UTF-8: a byte that begins "
         "no character"),
        ("a partial document", names_only, f"doc.json:{lines}:1: the document holds only part of "
         "the file, as --names, --drums, --programs or --program make it; -r needs the document of"
         " the whole file"),
    ]:
        expect_refusal(what, text.encode("latin-1" if what.startswith("invalid UTF-8") else "utf-8"),
                       message, existing)


def far_refusals():
    """Refusals far into a long document, which the reader takes in several blocks: the line and
    the column still count from the document's start, wherever the place falls against the
    blocks' ends (262,143 bytes a read from a file)."""
    base, data = small_document()
    existing = write("existing.pcg", b"what was there")
    block = 256 * 1024 - 1
    for what, value, needle, message in (
            ("a range error", 256, '"vdf_cutoff": 256',
             P + "/osc1/vdf_cutoff: expected an integer from 0 to 255, found 256"),
            ("a syntax error", "2x6", '"vdf_cutoff": 2x',
             P + "/osc1/vdf_cutoff: not JSON: missing a comma or '}' after an object member")):
        document = json.loads(json.dumps(base))
        set_at(document, P + "/osc1/vdf_cutoff", 0)
        text = json.dumps(document, indent=1).replace('"vdf_cutoff": 0', f'"vdf_cutoff": {value}')
        end = text.index(needle) + len(needle) - 1
        for place in (block - 1, block, block + 1, 2 * block, 3 * block + 7):
            # Line ends and blanks behind the first brace bring the place to that byte.
            pad = place - end
            padded = text[0] + "\n" * (pad // 3) + " " * (pad - pad // 3) + text[1:]
            line, column = locate(padded, needle)
            expect_refusal(f"{what} at byte {place}", padded.encode(),
                           f"doc.json:{line}:{column}: {message}", existing)


def unedited_records():
    """Records the document holds as --json wrote them are taken whole, by a comparison with
    their written form; edited ones are read member by member. Each edit below, in --json's own
    layout, gives the file with that edit alone, or the message the reader gives: wherever the
    unedited records lie against the blocks, whatever their index says, and for the values a
    record's text may hold that the reader refuses."""
    demo = read(os.path.join(source_dir, "examples", "demo.pcg"))
    text = run(["--json", os.path.join(source_dir, "examples", "demo.pcg")]).stdout.decode()
    lines = text.split("\n")

    def program_line(index):
        """The number of the line that holds program record `index`."""
        start = f'      {{"index":{index},"program":'
        return next(n for n, line in enumerate(lines) if line.startswith(start) and '"kind"' in line)

    def edited(index, old, new):
        """The document with `old` replaced by `new` in program record `index` alone."""
        changed = list(lines)
        n = program_line(index)
        assert changed[n].count(old) == 1, old
        changed[n] = changed[n].replace(old, new)
        return "\n".join(changed)

    def program(data, index):
        return data[3388 + 164 * index:3388 + 164 * (index + 1)]

    def with_program(data, index, record):
        return data[:3388 + 164 * index] + record + data[3388 + 164 * (index + 1):]

    # Program record 3's delay, its byte 20, to 99; its raw still holds the old value.
    old_delay = re.search(r'"delay":(\d+),', lines[program_line(3)]).group(0)
    delay = edited(3, old_delay, '"delay":99,')
    delayed = bytearray(demo)
    delayed[3388 + 164 * 3 + 20] = 99
    # Each record of the two swapped renumbered to its new place, as -r wants it.
    swapped = list(lines)
    swapped[program_line(1)], swapped[program_line(2)] = (
        lines[program_line(2)].rstrip(",").replace('{"index":2,"program":"D13",',
                                                   '{"index":1,"program":"D12",') + ",",
        lines[program_line(1)].rstrip(",").replace('{"index":1,"program":"D12",',
                                                   '{"index":2,"program":"D13",') + ",")
    swapped_file = with_program(with_program(demo, 1, program(demo, 2)), 2, program(demo, 1))
    # The first record, a name's, is the first the comparison looks ahead over.
    first_line = next(n for n, line in enumerate(lines) if line.startswith('      {"index":0,'))
    first = text.index(lines[first_line])
    block = 256 * 1024 - 1
    for what, document, expected in [
        ("an edit among unedited records", delay, bytes(delayed)),
        ("two records swapped, each renumbered to its place", "\n".join(swapped), swapped_file),
    ] + [
        # Blanks behind the document's first brace bring the first record's opening brace, or
        # its closing one, to a block's end.
        (f"a record's {end} brace at byte {place}",
         text[0] + " " * (place - first - 6 - offset) + text[1:], demo)
        for end, offset in (("opening", 0), ("closing", len(lines[first_line]) - 8))
        for place in (block - 1, block, block + 1)
    ]:
        for args, data in ((["-r", "-"], document.encode()),
                           (["-r", write("doc.json", document.encode())], None)):
            result = run(args, data)
            if result.returncode != 0 or result.stdout != expected:
                fail(what, f"{' '.join(args[:1])}: status {result.returncode}: {result.stderr!r}")
    existing = write("existing.pcg", b"what was there")
    cutoff = re.search(r'"vdf_cutoff":\d+', lines[program_line(40)]).group(0)
    record_6 = program_line(6) + 1
    raw_2 = text.index('{"index":2,"slot":2,"raw":"') + len('{"index":2,"slot":2,"raw":"')

    def place_of(offset):
        """The line and column of the character at an offset of the text."""
        return text.count("\n", 0, offset) + 1, offset - (text.rfind("\n", 0, offset) + 1) + 1
    record_10 = sum(len(line) + 1 for line in lines[:program_line(10)])
    cut = text[:text.index('"raw":"', record_10) + 40]
    for what, document, place, message in [
        ("a slot beyond a kit's", text.replace('{"index":1,"slot":1,', '{"index":1,"slot":75,'),
         '"slot":75', "/drums/kits/0/entries/1/slot: expected an integer from 0 to 59, found 75"),
        # The message points at the closing quotation mark of the entry's bytes.
        ("a digit in lower case in an unedited entry's bytes",
         text[:raw_2] + "a" + text[raw_2 + 1:], place_of(raw_2 + 44),
         "/drums/kits/0/entries/2/raw: expected 22 bytes in upper-case hexadecimal, two digits a "
         "byte, found a character that is no such digit"),
        ("an index beyond the largest", edited(5, '{"index":5,', '{"index":2147483648,'),
         '"index":2147483648', "/programs/records/5/index: expected an integer from 0 to "
         "2147483647, found 2147483648"),
        ("a range error behind unedited records", edited(40, cutoff, '"vdf_cutoff":256'),
         '"vdf_cutoff":256', "/programs/records/40/osc1/vdf_cutoff: expected an integer from 0 "
         "to 255, found 256"),
        # The reader finds the next record's opening brace, in column 7, where a comma should be.
        ("no comma behind an unedited record",
         "\n".join(line[:-1] if n == program_line(5) else line for n, line in enumerate(lines)),
         (record_6, 7),
         "/programs/records/5: not JSON: missing a comma or ']' after an array element"),
        ("the document cut inside an unedited record", cut,
         (cut.count("\n") + 1, len(cut) - cut.rfind("\n")),
         "/programs/records/10/raw: not JSON: missing a closing quotation mark in string"),
    ]:
        line, column = locate(document, place) if isinstance(place, str) else place
        expect_refusal(what, document.encode(), f"doc.json:{line}:{column}: {message}", existing)


def expect_refusal(what, text, message, existing):
    doc = write("doc.json", text)
    cwd = os.getcwd()
    os.chdir(work)
    try:
        for args in (["-r", "doc.json"], ["-r", "-o", existing, "doc.json"]):
            result = run(args)
            err = result.stderr.decode("utf-8", "replace")
            if result.returncode != 2 or err != f"pcgdump: {message}\n" or result.stdout:
                fail(what, f"{' '.join(args[:-1])}: status {result.returncode}, said {err!r}, "
                     f"expected {message!r}")
        if read(existing) != b"what was there":
            fail(what, "-o's file was changed")
        leftovers = [n for n in os.listdir(work) if n.startswith(".pcgdump-")]
        if leftovers:
            fail(what, f"left {leftovers}")
    finally:
        os.chdir(cwd)
    del doc


# ---- The output file ------------------------------------------------------------------------


def output_file():
    base, data = small_document()
    doc = write("whole.json", json.dumps(base).encode())
    out = write("replaced.pcg", b"old contents")
    os.chmod(out, 0o640)
    result = run(["-r", "-o", out, doc])
    if on_windows:
        skip_part("the mode of OUT kept", "Windows files have no POSIX mode")
        if result.returncode != 0 or read(out) != data:
            fail("-o onto a file", f"status {result.returncode}: {result.stderr!r}")
    elif result.returncode != 0 or read(out) != data or os.stat(out).st_mode & 0o777 != 0o640:
        fail("-o onto a file", f"status {result.returncode}, mode {oct(os.stat(out).st_mode)}")
    if on_windows:
        skip_part("-o /dev/full and > /dev/full", "Windows has no full device")
    else:
        for args, what in ((["-r", "-o", "/dev/full", doc], "-o /dev/full"),):
            result = run(args)
            if result.returncode != 1 or b"No space left on device" not in result.stderr:
                fail(what, f"status {result.returncode}: {result.stderr!r}")
        with open("/dev/full", "wb") as full:
            result = run(["-r", doc], stdout=full)
        if result.returncode != 1 or result.stderr != b"pcgdump: standard output: No space left on device\n":
            fail("> /dev/full", f"status {result.returncode}: {result.stderr!r}")
    result = run(["-r", "-o", doc, doc])
    if result.returncode != 2 or result.stderr != (
            f"pcgdump: {doc} is the document being read; it is not written over\n").encode():
        fail("-o onto the document", f"status {result.returncode}: {result.stderr!r}")
    if read(doc) != json.dumps(base).encode():
        fail("-o onto the document", "the document changed")
    missing = run(["-r", path("no-such.json")])
    if missing.returncode != 1 or missing.stderr != (
            f"pcgdump: {path('no-such.json')}: No such file or directory\n").encode():
        fail("a missing document", f"status {missing.returncode}: {missing.stderr!r}")
    # A terminal on standard output gets no binary.
    if on_windows:
        skip_part("a terminal", "a pty is no Windows console, which is what wine calls a terminal")
    else:
        leader, follower = pty.openpty()
        result = subprocess.run([pcgdump, "-r", doc], stdout=follower, stderr=subprocess.PIPE)
        os.close(follower)
        os.close(leader)
        if result.returncode != 2 or result.stderr != (
                b"pcgdump: the PCG file is binary and is not written to a terminal; use -o OUT or "
                b"redirect standard output\n"):
            fail("a terminal", f"status {result.returncode}: {result.stderr!r}")
    for args, message in (
            (["-o", out, doc], "pcgdump: -o is for -r, --set, --copy and --swap; try 'pcgdump --help'\n"),
            (["-r", "--json", doc], "pcgdump: options '--revert' and '--json' exclude each other; "
             "try 'pcgdump --help'\n"),
            (["-r", "--names", doc], "pcgdump: -r writes the whole file and takes no listing; try "
             "'pcgdump --help'\n"),
            (["-r", "-o"], "pcgdump: option '-o' needs an argument; try 'pcgdump --help'\n")):
        result = run(args)
        if result.returncode != 2 or result.stderr != message.encode():
            fail(" ".join(args), f"status {result.returncode}: {result.stderr!r}")


round_trips()
laid_out_again()
labels_as_words()
refusals()
far_refusals()
unedited_records()
output_file()
for failure in failures:
    print("FAILED:", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
