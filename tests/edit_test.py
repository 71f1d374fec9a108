#!/usr/bin/env python3
"""pcgdump --set, --copy and --swap, as a user runs them: each edit checked with cmp against the
bytes it must make (the original's bytes with the edit's bytes put in at their offsets, typed
here) and with pcgdump --diff against the original, its text typed here; edits made in the order
given; every field and part set by --set against pcgdump -r of the document with the same
change; -o - as standard output, -o FILE in place, no terminal and not the input through
standard output; a table of refused edits, each with its message typed here, status 2, nothing
on standard output, -o's file left as it was and nothing left behind; and the README's recipes
for the edits, run as they stand.

    edit_test.py PCGDUMP PCG_GENERATE SOURCE_DIR
"""
import json
import os
import pty
import shutil
import stat
import subprocess
import sys
import tempfile

pcgdump, pcg_generate, source_dir = sys.argv[1:4]
# A Windows build ends its text's lines in CR LF, has no file modes, no console in a pty and no
# inode to know standard output by, and gets its arguments in the ANSI code page, not UTF-8.
on_windows = os.environ.get("PCGDUMP_TARGET") == "windows"
# A WebAssembly build under node sees its files through emscripten's, which knows standard output
# by no inode and opens no terminal by its path.
on_wasm = os.environ.get("PCGDUMP_TARGET") == "wasm"
failures = []
work = tempfile.mkdtemp(prefix="pcgdump-edit-")

# The demo's sections: 66 names at 88, 120 drum entries (kits Dr7 and Dr8) at 748, 66 programs
# at 3388.
NAMES, DRUMS, PROGRAMS = 88, 748, 3388


def name_at(index):
    return NAMES + 10 * index


def drum_at(index):
    return DRUMS + 22 * index


def program_at(index):
    return PROGRAMS + 164 * index


def fail(what, message):
    failures.append(f"{what}: {message}")


def lines(data):
    """Text the tool wrote, its lines ending in LF whatever the target ends them in."""
    return data.replace(b"\r\n", b"\n") if on_windows else data


def skip_part(what, why):
    print(f"SKIPPED {what}: {why}")


def run(args, data=None, stdout=subprocess.PIPE):
    result = subprocess.run([pcgdump] + args, input=data, stdout=stdout, stderr=subprocess.PIPE,
                            cwd=work)
    result.stderr = lines(result.stderr)
    return result


def path(name):
    return os.path.join(work, name)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)
    return path(name)


def read(name):
    with open(path(name), "rb") as f:
        return f.read()


def patched(data, changes):
    """The bytes with each (offset, bytes) of changes put in."""
    out = bytearray(data)
    for offset, piece in changes:
        out[offset:offset + len(piece)] = piece
    return bytes(out)


def expect_file(what, args, expected, diff_text=None):
    """Runs an edit into b.pcg, and checks its bytes and its comparison with a.pcg."""
    if os.path.exists(path("b.pcg")):
        os.remove(path("b.pcg"))
    result = run(args + ["-o", "b.pcg", "a.pcg"])
    if result.returncode != 0 or result.stderr:
        fail(what, f"status {result.returncode}, said {result.stderr!r}")
        return
    if read("b.pcg") != expected:
        got = read("b.pcg")
        first = next((i for i in range(min(len(got), len(expected))) if got[i] != expected[i]),
                     min(len(got), len(expected)))
        fail(what, f"the file differs from what the edits make, first at offset {first}")
    if diff_text is not None:
        diff = run(["--diff", "a.pcg", "b.pcg"])
        diff.stdout = lines(diff.stdout)
        if diff.stdout.decode() != diff_text or diff.returncode != 1:
            fail(what, f"--diff says {diff.stdout.decode()!r} with status {diff.returncode}, "
                 f"expected {diff_text!r}")


demo = open(os.path.join(source_dir, "examples", "demo.pcg"), "rb").read()
write("a.pcg", demo)


def field_edits():
    """Fields of a program record, a drum entry and a rename, by number and by label in any
    case."""
    d23 = program_at(10)  # D23, PipeOrgan: hold off, osc1's cutoff 63 and pan L04
    expected = patched(demo, [
        (d23, b"Warm Pad\0\0"),        # the program record's name
        (name_at(10), b"Warm Pad\0\0"),  # and its name record
        (d23 + 40 + 10, bytes([60])),  # osc1.vdf_cutoff
        (d23 + 40 + 46, bytes([18])),  # osc1.pan: R03 is code 15 + 3
        (d23 + 135, bytes([28])),      # fx1_type: Exiter
        (drum_at(3) + 2, bytes([62])),  # Dr7 #03's key: D4, two above C4 (60)
    ])
    diff = ('--- a.pcg\n+++ b.pcg\n\n'
            'PROGRAM NAMES\nnames D23 name: "PipeOrgan" -> "Warm Pad"\n\n'
            'DRUMKIT Dr7\nDr7 #03 key: D2 -> D4\n\n'
            'PROG D23 Warm Pad\n'
            'D23 name (1: OSCILLATOR, PROG): "PipeOrgan" -> "Warm Pad"\n'
            'D23 osc1.vdf_cutoff (2: VDF 1, Cutoff): 63 -> 60\n'
            'D23 osc1.pan (1: OSCILLATOR, Pan=): L04 -> R03\n'
            'D23 fx1_type (8: EFFECT, FX1): 05:FX??? -> 28:Exiter\n')
    expect_file("fields by number and label",
                ["--set", "D23.name=Warm Pad", "--set", "D23.osc1.vdf_cutoff=60",
                 "--set", "d23.osc1.pan=r03", "--set", "D23.fx1_type=exiter",
                 "--set", "dr7#3.key=d4"], expected, diff)
    # Parts of bit fields by label, value and true/false; signs; a whole byte; a raw field.
    d11 = program_at(0)  # D11: voice_flags 3 (mono, hold)
    expected = patched(demo, [
        (d23 + 11, bytes([0x02])),                # hold on
        (d11 + 11, bytes([0x00])),                # D11: poly, hold off
        # osc2's vdf_kbd_time_signs: AT "-" is bits 0 and 4, the other signs kept
        (d23 + 87 + 38, bytes([demo[d23 + 87 + 38] | 0x11])),
        (d23 + 143, bytes([0x07])),               # fx_switches as a whole
        (drum_at(61) + 10, bytes(range(1, 13))),  # Dr8 #01's bytes10_21
        (d23 + 18, bytes([0xF4])),                # interval -12
    ])
    expect_file("parts, signs, whole bytes and raw fields",
                ["--set", "D23.voice_flags.hold=On", "--set", "D11.voice_flags.mono=POLY",
                 "--set", "D11.voice_flags.hold=false", "--set", "D23.osc2.vdf_kbd_time_signs.at=-",
                 "--set", "D23.fx_switches=7", "--set", "Dr8#01.bytes10_21=0102030405060708090a0B0C",
                 "--set", "D23.interval=-12"], expected)
    # A name of eight-bit characters, as the document gives them, and an empty one.
    # The bytes behind the new text are NULs as far as the old text went, "A.Piano 2", 9.
    expected = patched(demo, [(program_at(1), b"Caf\xe9" + bytes(6)),
                              (name_at(1), b"Caf\xe9" + bytes(6)),
                              (program_at(2), bytes(10)), (name_at(2), bytes(10))])
    if on_windows:
        skip_part("names of Latin-1 characters", "the arguments come in the ANSI code page")
    else:
        expect_file("names of Latin-1 characters and an empty one",
                    ["--set", "D12.name=Caf\u00e9", "--set", "D13.name="], expected)


def order_and_moves():
    """--swap and --copy, with names and kits, and edits in the order given."""
    d11, d12 = program_at(0), program_at(1)
    first = b"First\0\0\0\0\0"
    # D11 renamed, then the two swapped, then D11 (now A.Piano 2's record) given a cutoff.
    d12_record = bytearray(demo[d12:d12 + 164])
    d12_record[40 + 10] = 1
    expected = patched(demo, [(d11, bytes(d12_record)), (d12, first + demo[d11 + 10:d11 + 164]),
                              (name_at(0), demo[name_at(1):name_at(1) + 10]),
                              (name_at(1), first)])
    expect_file("edits in order", ["--set", "D11.name=First", "--swap", "d11,D12",
                                   "--set", "D11.osc1.vdf_cutoff=1"], expected)
    # The drum programs change places with their names and kits.
    dr7, dr8 = program_at(64), program_at(65)
    expected = patched(demo, [(dr7, demo[dr8:dr8 + 164]), (dr8, demo[dr7:dr7 + 164]),
                              (name_at(64), demo[name_at(65):name_at(65) + 10]),
                              (name_at(65), demo[name_at(64):name_at(64) + 10]),
                              (drum_at(0), demo[drum_at(60):drum_at(120)]),
                              (drum_at(60), demo[drum_at(0):drum_at(60)])])
    expect_file("drum programs swapped with their kits", ["--swap", "Dr7,Dr8"], expected)
    # Another bank: the demo with D12, its name and the kit of Dr8 made of other bytes.
    other_d12 = bytes((7 * i + 3) % 256 for i in range(164))
    other_kit = bytes((11 * i + 5) % 256 for i in range(60 * 22))
    other = patched(demo, [(d12, other_d12), (name_at(1), b"Elsewhere\0"),
                           (drum_at(60), other_kit)])
    write("other:bank.pcg", other)
    d34 = program_at(19)
    expected = patched(demo, [(d34, other_d12), (name_at(19), b"Elsewhere\0"),
                              (program_at(64), demo[program_at(65):program_at(65) + 164]),
                              (name_at(64), b"Drums 2\0\0\0"), (drum_at(0), other_kit)])
    expect_file("programs copied from another bank, a drum program with its kit",
                ["--copy", "other:bank.pcg:D12=D34", "--copy", "other:bank.pcg:Dr8=DR7"], expected)


def field_changes(record, skip):
    """Every field and part of a record as the document gives it, each with a new value: as
    (path, VALUE text for --set, function that makes the same change in the document)."""
    changes = []

    def number_change(old, low=-128, high=255):
        return old + 1 if old + 1 <= high else old - 1

    def walk(node, prefix):
        for key, value in node.items():
            if key in skip:
                continue
            path = prefix + key
            if isinstance(value, int) and not isinstance(value, bool):
                new = number_change(value)
                changes.append((path, str(new), (node, key, new)))
            elif isinstance(value, str) and key == "name":
                changes.append((path, "Zed", (node, key, "Zed")))
            elif isinstance(value, str) and not key.endswith("_raw"):
                # A raw field: its bytes in hexadecimal, in lower case on the command line.
                new = "".join("%02X" % ((int(value[i:i + 2], 16) + 0x5A) % 256)
                              for i in range(0, len(value), 2))
                changes.append((path, new.lower(), (node, key, new)))
            elif isinstance(value, dict) and "value" not in value:
                walk(value, path + ".")  # an oscillator block
            elif isinstance(value, dict):
                new = number_change(value["value"], high=255)
                changes.append((path, str(new), (node, key, {"value": new})))
                for part, part_value in value.items():
                    if part in ("value", "label"):
                        continue
                    at = f"{path}.{part}"
                    if isinstance(part_value, str):  # a sign
                        new_sign = "-" if part_value != "-" else "+"
                        changes.append((at, new_sign, (value, part, new_sign)))
                    elif isinstance(part_value, int):  # a number part without a label
                        new_part = part_value - 1 if part_value > 0 else 1
                        changes.append((at, str(new_part), (value, part, new_part)))
                    elif isinstance(part_value["value"], bool):
                        flag = not part_value["value"]
                        changes.append((at, "true" if flag else "false",
                                        (value, part, {"value": flag})))
                    else:
                        new_part = part_value["value"] - 1 if part_value["value"] > 0 else 1
                        changes.append((at, str(new_part), (value, part, {"value": new_part})))

    walk(record, "")
    return changes


def agreement_with_revert():
    """--set of every field and part of a program record and of a drum entry makes the file that
    pcgdump -r makes of the document with the same change: the two forms agree."""
    base = run(["--json", "a.pcg"]).stdout.decode()
    targets = [("D23", ("programs", "records", 10), {"index", "program", "kind", "raw"}),
               ("Dr7#03", ("drums", "kits", 0, "entries", 3), {"index", "slot", "raw"})]
    seen = set()
    for place, where, skip in targets:
        document = json.loads(base)
        record = document
        for step in where:
            record = record[step]
        for path, text, _ in field_changes(record, skip):
            document = json.loads(base)
            record = document
            for step in where:
                record = record[step]
            # The same change, found again in this copy of the document.
            change = next(c for p, t, c in field_changes(record, skip) if p == path)
            node, key, new = change
            edited = run(["--set", f"{place}.{path}={text}", "a.pcg"])
            if edited.returncode == 2 and b"expected an integer" in edited.stderr:
                continue  # the neighbour was out of the field's range: -r would refuse it too
            node[key] = new
            if place == "D23" and path == "name":
                document["names"]["records"][10]["name"] = new
            if place == "D23" and path == "osc_mode":
                # The document says the kind its mode makes; the file holds the mode alone.
                record["kind"] = "double" if new["value"] != 0 else "single"
            reverted = run(["-r", "-"], data=json.dumps(document).encode())
            seen.add(f"{place}.{path}")
            if edited.returncode != 0 or reverted.returncode != 0 or edited.stdout != reverted.stdout:
                fail(f"--set {place}.{path}={text}", f"status {edited.returncode} "
                     f"({edited.stderr!r}) and -r's {reverted.returncode} ({reverted.stderr!r}); "
                     f"the files {'agree' if edited.stdout == reverted.stdout else 'differ'}")
    print(f"{len(seen)} fields and parts set both ways")
    for needed in ("D23.name", "D23.osc2.vdf_cutoff", "D23.voice_flags.hold", "D23.mg_flags.wave",
                   "D23.osc1.vdf_kbd_time_signs.rt", "D23.osc1.outputs.c", "D23.fx_switches",
                   "Dr7#03.key", "Dr7#03.bytes10_21", "Dr7#03.cd_pair.d"):
        if needed not in seen:
            fail("agreement with -r", f"{needed} was not among the fields checked")


def outputs():
    """-o - is standard output; -o FILE may replace the input; never a terminal, never the
    input through standard output."""
    edit = ["--set", "D23.osc1.vdf_cutoff=60"]
    expected = patched(demo, [(program_at(10) + 50, bytes([60]))])
    for what, args in (("standard output", edit + ["a.pcg"]),
                       ("-o -", edit + ["-o", "-", "a.pcg"]),
                       ("standard input", edit + ["-o", "-", "-"])):
        result = run(args, data=demo if args[-1] == "-" else None)
        if result.returncode != 0 or result.stdout != expected or result.stderr:
            fail(what, f"status {result.returncode}, said {result.stderr!r}, "
                 f"{len(result.stdout)} bytes out")
    # -r takes -o - as standard output too.
    document = run(["--json", "a.pcg"]).stdout
    result = run(["-r", "-o", "-", "-"], data=document)
    if result.returncode != 0 or result.stdout != demo or result.stderr:
        fail("-r -o -", f"status {result.returncode}, said {result.stderr!r}")
    if os.path.exists(path("-")):
        fail("-o -", "a file named - was written")
    # A new OUT gets what the umask leaves of 0666, whether the input came from a file or from
    # standard input.
    mask = os.umask(0o027)
    try:
        for what, args, data, want in (
                ("--set from standard input into a new file",
                 edit + ["-o", "new-set.pcg", "-"], demo, expected),
                ("-r from standard input into a new file",
                 ["-r", "-o", "new-r.pcg", "-"], document, demo),
                ("-r into a new file",
                 ["-r", "-o", "new-doc.pcg", write("doc.json", document)], None, demo)):
            result = run(args, data=data)
            out = args[args.index("-o") + 1]
            if result.returncode != 0 or result.stderr or not os.path.exists(path(out)) or \
                    read(out) != want:
                fail(what, f"status {result.returncode}, said {result.stderr!r}")
            elif on_windows:
                skip_part(f"{what}, its mode", "Windows files have no POSIX mode")
            elif stat.S_IMODE(os.stat(path(out)).st_mode) != 0o640:
                fail(what, f"mode {oct(stat.S_IMODE(os.stat(path(out)).st_mode))}, not 0o640, "
                     "what the umask 027 leaves of 0666")
    finally:
        os.umask(mask)
    write("in-place.pcg", demo)
    os.chmod(path("in-place.pcg"), 0o640)
    result = run(edit + ["-o", "in-place.pcg", "in-place.pcg"])
    if result.returncode != 0 or read("in-place.pcg") != expected:
        fail("in place", f"status {result.returncode}, said {result.stderr!r}")
    if on_windows:
        skip_part("in place, the mode kept", "Windows files have no POSIX mode")
    elif stat.S_IMODE(os.stat(path("in-place.pcg")).st_mode) != 0o640:
        fail("in place", "the file's mode was not kept")
    if on_windows:
        skip_part("standard output on the input", "Windows gives a file no inode to know it by")
        skip_part("a terminal", "a pty is no Windows console, which is what wine calls a terminal")
        return
    if on_wasm:
        skip_part("standard output on the input", "emscripten knows standard output by no inode")
    else:
        with open(path("in-place.pcg"), "ab") as out:
            result = run(edit + ["in-place.pcg"], stdout=out)
        if result.returncode != 2 or read("in-place.pcg") != expected or result.stderr != (
                b"pcgdump: standard output is in-place.pcg itself, which is not written over; "
                b"use -o in-place.pcg to replace it\n"):
            fail("standard output on the input",
                 f"status {result.returncode}, said {result.stderr!r}")
    # A terminal on standard output.
    leader, follower = pty.openpty()
    try:
        result = subprocess.run([pcgdump] + edit + ["a.pcg"], stdout=follower,
                                stderr=subprocess.PIPE, cwd=work)
        terminal = os.ttyname(follower)
        named = run(edit + ["-o", terminal, "a.pcg"])
    finally:
        os.close(follower)
        os.close(leader)
    if on_wasm:
        skip_part("-o a terminal", "emscripten opens no terminal by its path")
    elif named.returncode != 2 or named.stderr.decode() != (
            f"pcgdump: {terminal} is a terminal; the PCG file is binary and is not written to "
            "one\n"):
        fail("-o a terminal", f"status {named.returncode}, said {named.stderr!r}")
    if result.returncode != 2 or result.stderr != (
            b"pcgdump: the PCG file is binary and is not written to a terminal; use -o OUT or "
            b"redirect standard output\n"):
        fail("a terminal", f"status {result.returncode}, said {result.stderr!r}")


def S(argument, why):
    return (["--set", argument], f"pcgdump: --set '{argument}': {why}")


PROGRAM_FORMS = ("a program (D11 to D88, Dr7 to Dr>, in any case, or a label with its record's "
                 "index, Dr7/72) or a drum entry (Dr7#03) before the dot")
# Each refusal: the edits given to a.pcg (or to the file named last) and the whole message.
REFUSALS = [
    S("D23.osc1.vdf_cutoff=256", "expected an integer from 0 to 255, found 256"),
    S("D23.interval=-129", "expected an integer from -128 to 127, found -129"),
    S("Dr7#03.pan=32", "expected an integer from 0 to 31 or a label of the field's values, "
      "found 32"),
    S("D23.osc1.cutoff=3", "expected a field of an oscillator block as the JSON document names "
      "it, found \"cutoff\""),
    S("D23.cutoff=3", "expected a field of a program record as the JSON document names it, "
      "found \"cutoff\""),
    S("Dr7#03.name=x", "expected a field of a drum entry as the JSON document names it, found "
      "\"name\""),
    S("D23.osc1=3", "expected a field of osc1 after \"osc1.\", such as osc1.vdf_cutoff"),
    S("D23.voice_flags.hld=1", "expected a part of voice_flags (mono, hold), found \"hld\""),
    S("D23.delay.x=1", "expected '=' after delay, which has no parts, found \".x\""),
    S("D99.name=x", f"expected {PROGRAM_FORMS}, found \"D99\""),
    S("Dr7#60.key=C4", f"expected {PROGRAM_FORMS}, found \"Dr7#60\""),
    S("Dr6#00.key=C4", f"expected {PROGRAM_FORMS}, found \"Dr6#00\""),
    S("D23osc1", "expected PLACE=VALUE: a program or a drum entry, a dot, a field's name, '=' and "
      "the value, such as D23.osc1.vdf_cutoff=60"),
    S("D23.osc1.vdf_cutoff", "expected PLACE=VALUE: a program or a drum entry, a dot, a field's "
      "name, '=' and the value, such as D23.osc1.vdf_cutoff=60"),
    S("D23.osc1.vdf_cutoff=high", "expected an integer from 0 to 255, found high"),
    S("D23.fx1_type=exitr", "expected an integer from 0 to 255 or a label of the field's values, "
      "found \"exitr\", which no value has"),
    S("D23.fx1_type=FX???", "expected an integer from 0 to 255 or a label of the field's values, "
      "found \"FX???\", a fallback label, which names no value"),
    S("D23.voice_flags.hold=maybe", "expected an integer from 0 to 1 or a label of the field's "
      "values, found \"maybe\", which no value has"),
    S("D23.voice_flags.hold=2", "expected an integer from 0 to 1 or a label of the field's "
      "values, found 2"),
    S("D23.osc1.vdf_kbd_time_signs.at=*", "expected a sign: \"0\", \"+\", \"-\" or \"?\", found "
      "\"*\""),
    S("D23.name=Grand Piano", "expected a text of at most 10 characters, each U+0000 to U+00FF, "
      "found more"),
    S("D23.name=Pad\u0160", "expected a text of at most 10 characters, each U+0000 to U+00FF, "
      "found U+0160"),
    S("Dr7#03.bytes10_21=00", "expected 12 bytes in hexadecimal, two digits a byte, found \"00\""),
    S("Dr7/72.name=x", "no program Dr7/72 in a.pcg"),
    (["--set", "D23.name=ok", "--set", "D23.delay=300"],
     "pcgdump: --set 'D23.delay=300': expected an integer from 0 to 255, found 300"),
    (["--swap", "D11"], "pcgdump: --swap 'D11': expected LABEL,LABEL: two programs (D11 to D88, "
     "Dr7 to Dr>, in any case, or a label with its record's index, Dr7/72), such as D11,D12"),
    (["--swap", "D11,Dr7"], "pcgdump: --swap 'D11,Dr7': expected two normal programs (D11 to "
     "D88) or two drum programs, each with its kit; a drum program and a normal one do not "
     "change places"),
    (["--copy", "a.pcg:D12"], "pcgdump: --copy 'a.pcg:D12': expected BANK:LABEL=LABEL: a PCG "
     "file, a colon, a program of it, '=' and a program of this file, such as "
     "other.pcg:D12=D34"),
    (["--copy", "a.pcg:Dr7=D11"], "pcgdump: --copy 'a.pcg:Dr7=D11': expected two normal programs "
     "(D11 to D88) or two drum programs, each with its kit; a drum program and a normal one do "
     "not change places"),
    (["--set", "D12.name=x", "small.pcg"], "pcgdump: --set 'D12.name=x': no program D12 in "
     "small.pcg"),
    (["--set", "Dr7#01.key=C4", "small.pcg"], "pcgdump: --set 'Dr7#01.key=C4': no drum entry "
     "Dr7#01 in small.pcg"),
    (["--copy", "a.pcg:D12=D34", "small.pcg"], "pcgdump: --copy 'a.pcg:D12=D34': no program D34 "
     "in small.pcg"),
    (["--copy", "small.pcg:D34=D12"], "pcgdump: --copy 'small.pcg:D34=D12': no program D34 in "
     "small.pcg"),
    (["--swap", "Dr7,Dr8", "cut-kit.pcg"], "pcgdump: --swap 'Dr7,Dr8': the kit of the drum "
     "program Dr8 is not whole in cut-kit.pcg"),
    (["--set", "D11.name=x", "--json"], "pcgdump: options '--set' and '--json' exclude each "
     "other; try 'pcgdump --help'"),
    (["--swap", "D11,D12", "--names"], "pcgdump: --set, --copy and --swap write the whole file "
     "and take no listing; try 'pcgdump --help'"),
]


def refusals():
    subprocess.run([pcg_generate, "--counts", "3", "1", "1", path("small.pcg")], check=True)
    subprocess.run([pcg_generate, "--counts", "66", "61", "66", path("cut-kit.pcg")], check=True)
    existing = write("existing.pcg", b"what was there")
    for args, message in REFUSALS:
        what = " ".join(args)
        if on_windows and not what.isascii():
            skip_part(what, "the arguments come in the ANSI code page")
            continue
        files = ["a.pcg"]
        if args[-1].endswith(".pcg") and not args[-1].startswith(("a.pcg:", "small.pcg:")):
            files = [args[-1]]
            args = args[:-1]
        for out in ([], ["-o", "existing.pcg"]):
            result = run(args + out + files)
            err = result.stderr.decode("utf-8", "replace")
            if result.returncode != 2 or err != message + "\n" or result.stdout:
                fail(what, f"{' '.join(out)}: status {result.returncode}, said {err!r}, "
                     f"expected {message!r}")
        if read("existing.pcg") != b"what was there":
            fail(what, "-o's file was changed")
        leftovers = [n for n in os.listdir(work) if n.startswith(".pcgdump-")]
        if leftovers:
            fail(what, f"left {leftovers}")
    # One edit past the most a run makes.
    result = run(["--set", "D11.delay=1"] * 256 + ["--swap", "D11,D12", "a.pcg"])
    if result.returncode != 2 or result.stderr != (
            b"pcgdump: more than 256 edits, at 'D11,D12'; try 'pcgdump --help'\n") or result.stdout:
        fail("257 edits", f"status {result.returncode}, said {result.stderr!r}")
    # Files that cannot be read: status 1, in the report's words.
    for args, message in [
        (["--copy", "missing.pcg:D12=D34", "a.pcg"],
         "missing.pcg: No such file or directory"),
        (["--set", "D11.name=x", "existing.pcg"], "existing.pcg is not a KORG pcg file"),
    ]:
        result = run(args[:-1] + ["-o", "out.pcg", args[-1]])
        if (result.returncode != 1 or result.stderr.decode() != message + "\n"
                or os.path.exists(path("out.pcg"))):
            fail(" ".join(args), f"status {result.returncode}, said {result.stderr!r}")


def readme_recipes():
    """The README's recipes for the edits, run as they stand on the demo as bank.pcg and a.pcg
    and a generated bank as b.pcg."""
    blocks, inside, code = [], False, None
    with open(os.path.join(source_dir, "README.md")) as f:
        for line in f:
            if line.startswith("## "):
                inside = line.startswith("## Edits on the command line")
            elif inside and line.rstrip() == "```sh":
                code = []
            elif code is not None and line.rstrip() == "```":
                blocks.append("".join(code))
                code = None
            elif code is not None:
                code.append(line)
    if len(blocks) != 4:
        fail("README", f"{len(blocks)} recipes for the edits, not 4")
        return
    recipes = os.path.join(work, "recipes")
    os.makedirs(os.path.join(recipes, "bin"))
    os.symlink(os.path.abspath(pcgdump), os.path.join(recipes, "bin", "pcgdump"))
    shutil.copy(os.path.join(source_dir, "examples", "demo.pcg"), os.path.join(recipes, "bank.pcg"))
    shutil.copy(os.path.join(source_dir, "examples", "demo.pcg"), os.path.join(recipes, "a.pcg"))
    subprocess.run([pcg_generate, "--size", "40000", os.path.join(recipes, "b.pcg")], check=True)
    env = dict(os.environ, PATH=os.path.join(recipes, "bin") + os.pathsep + os.environ["PATH"])

    def recipe(number):
        result = subprocess.run(["bash", "-euo", "pipefail", "-c", blocks[number]],
                                cwd=recipes, env=env, capture_output=True)
        result.stdout = lines(result.stdout)
        return result

    rename = recipe(0)
    want = ('--- bank.pcg\n+++ new.pcg\n\n'
            'PROGRAM NAMES\nnames D23 name: "PipeOrgan" -> "Warm Pad"\n\n'
            'PROG D23 Warm Pad\n'
            'D23 name (1: OSCILLATOR, PROG): "PipeOrgan" -> "Warm Pad"\n'
            'D23 osc1.vdf_cutoff (2: VDF 1, Cutoff): 63 -> 60\n')
    if rename.returncode != 1 or rename.stdout.decode() != want:
        fail("README recipe 1", f"status {rename.returncode}, shows {rename.stdout.decode()!r}")
    copy = recipe(1)
    a = open(os.path.join(recipes, "a.pcg"), "rb").read()
    new = open(os.path.join(recipes, "b-new.pcg"), "rb").read() if copy.returncode == 0 else b""
    b = open(os.path.join(recipes, "b.pcg"), "rb").read()
    # b.pcg's sections as the generator lays them: its header's directory gives D34's places.
    b_names = int.from_bytes(b[24:28], "little")
    b_programs = int.from_bytes(b[56:60], "little")
    expected = patched(b, [(b_programs + 164 * 19, a[program_at(1):program_at(1) + 164]),
                           (b_names + 10 * 19, a[name_at(1):name_at(1) + 10])])
    if copy.returncode != 0 or new != expected:
        fail("README recipe 2", f"status {copy.returncode}, said {copy.stderr!r}")
    swap = recipe(2)
    swapped = open(os.path.join(recipes, "bank.pcg"), "rb").read()
    if swap.returncode != 0 or swapped[program_at(64):program_at(65)] != demo[program_at(65):program_at(66)]:
        fail("README recipe 3", f"status {swap.returncode}, said {swap.stderr!r}")
    shutil.copy(os.path.join(source_dir, "examples", "demo.pcg"), os.path.join(recipes, "bank.pcg"))
    piped = recipe(3)
    want = '--- bank.pcg\n+++ -\n\nDRUMKIT Dr7\nDr7 #03 key: D2 -> C4\n'
    if piped.returncode != 1 or piped.stdout.decode() != want:
        fail("README recipe 4", f"status {piped.returncode}, shows {piped.stdout.decode()!r}")


try:
    field_edits()
    order_and_moves()
    agreement_with_revert()
    outputs()
    refusals()
    readme_recipes()
finally:
    shutil.rmtree(work)
for failure in failures:
    print("FAILED:", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
