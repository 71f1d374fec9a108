#!/usr/bin/env python3
"""The JSON document and the text report of the same file say the same: every value the report
prints is read back from its lines and compared with the document's number or label for the
same field. Run on the demo and on a generated file.

    json_report_agreement_test.py PCGDUMP PCG_GENERATE SOURCE_DIR
"""
import json
import os
import re
import subprocess
import sys
import tempfile

pcgdump, pcg_generate, source_dir = sys.argv[1:4]
failures = []


def same(what, report_value, json_value):
    if report_value != json_value:
        failures.append(f"{what}: the report shows {report_value!r}, the JSON {json_value!r}")


def word(report_label):
    """A label as the document writes it: without the blanks the report pads it with."""
    return report_label.strip(" ")


def value(field):
    return field["value"] if isinstance(field, dict) else field


def label(field):
    return field["label"]


class Lines:
    """The report's lines, read one after another against patterns."""

    def __init__(self, text):
        # A report made for Windows ends each line in CR LF, every line of it.
        if os.environ.get("PCGDUMP_TARGET") == "windows":
            if re.search("(?<!\r)\n", text):
                raise AssertionError("a line of the Windows report ends in LF without CR")
            text = text.replace("\r\n", "\n")
        self.lines = text.split("\n")
        self.at = 0

    def take(self, pattern):
        line = self.lines[self.at]
        self.at += 1
        match = re.fullmatch(pattern, line)
        if match is None:
            raise AssertionError(f"line {self.at}: {line!r} does not match {pattern!r}")
        return match.groups()

    def peek(self):
        return self.lines[self.at]


def check_names(lines, document, what):
    count = int(lines.take(r"(-?\d+) PROGRAM NAMES: ")[0])
    same(f"{what} names count", count, document["header"]["names_count"])
    records = document["names"]["records"]
    listed = []
    while len(listed) < min(count, 64):
        line = lines.lines[lines.at]
        lines.at += 1
        for start in range(0, len(line), 18):
            listed.append((line[start + 2:start + 6].strip(), line[start + 8:start + 18]))
    for index, (program, name) in enumerate(listed):
        same(f"{what} name {index} program", program, records[index]["program"])
        same(f"{what} name {index}", name, records[index]["name"].rjust(10))
    lines.take("")


def check_drums(lines, document, what):
    lines.take(r"-?\d+ DRUM KITS of 60 drums: \x07?")
    for kit in document["drums"]["kits"]:
        same(f"{what} kit", lines.take(r"DRUMKIT (Dr\d+)")[0], kit["kit"])
        for entry in kit["entries"]:
            w = f"{what} drum {entry['index']}"
            slot, sound, key, level, d, ex, pan, cd, hex_text = lines.take(
                r"#(\d\d)  (\S+)   (\S+) +-1   L([+-]\d+) D([+-]\d+) +(\S+) Pan=(\S+) +"
                r"(C=.  D=.) \| ((?:[0-9A-F]{2} )*)")
            same(f"{w} slot", int(slot), entry["slot"])
            same(f"{w} sound", sound, label(entry["sound_plus_one"]))
            same(f"{w} key", key, label(entry["key"]))
            same(f"{w} level", int(level), entry["level_offset"])
            same(f"{w} D", int(d), entry["d_value"])
            same(f"{w} EX", ex, label(entry["ex_code"]))
            same(f"{w} pan", pan, label(entry["pan"]))
            same(f"{w} C/D", cd, label(entry["cd_pair"]))
            hex_json = entry["byte4"] + entry["byte5"] + entry["byte7"] + entry["bytes10_21"]
            same(f"{w} bytes", hex_text.replace(" ", ""), hex_json)


def heading(lines, record, title, what):
    lines.take("")
    name, program = lines.take(r"PROG (.{10}) (\S+) " + re.escape(title))
    same(f"{what} heading name", name, record["name"][:10].rjust(10))
    same(f"{what} heading program", program, record["program"])


def time_line(lines, time, signs, w):
    t, at, dt, st, rt = lines.take(r" {11}Time=(\d+)  AT:(.) DT:(.) ST:(.) RT:(.)")
    same(f"{w} time", int(t), time)
    same(f"{w} signs", [at, dt, st, rt], [signs[s] for s in ("at", "dt", "st", "rt")])


def envelope(lines, block, prefix, letters, w):
    pattern = " ".join(f"{x}([+-]?\\d+)" for x in letters)
    for x, v in zip(letters, lines.take(pattern)):
        same(f"{w} {x}", int(v), block[f"{prefix}_{x.lower()}"])


def oscillator_line(lines, record, block, sound, w):
    number, name, level, peg, pan = lines.take(r"(-?\d+): +(.+) L(\d+)  0' PEG([+-]\d+) Pan=(\S+)")
    same(f"{w} sound", int(number), value(record[sound]))
    same(f"{w} sound name", name, label(record[sound]))
    same(f"{w} level", int(level), block["level"])
    same(f"{w} PEG", int(peg), block["peg"])
    same(f"{w} pan", pan, label(block["pan"]))


def check_oscillator(lines, record, what):
    heading(lines, record, "1: OSCILLATOR", what)
    kind, _, hold, mono = lines.take(r"(Single|Double|Drum) (Oscillator|)  Hold (On |Off)  (Mono|Poly)phonic")
    same(f"{what} kind", kind.lower(), record["kind"])
    same(f"{what} hold", word(hold), label(record["voice_flags"]["hold"]))
    same(f"{what} mono", mono, label(record["voice_flags"]["mono"]))
    oscillator_line(lines, record, record["osc1"], "osc1_sound", f"{what} osc1")
    same(f"{what} osc1 outputs", lines.take(r" {30}(.*)")[0], label(record["osc1"]["outputs"]))
    if record["kind"] == "double":
        oscillator_line(lines, record, record["osc2"], "osc2_sound", f"{what} osc2")
        interval, detune, delay, c, d = lines.take(
            r"Intvl=([+-]\d+) Detune=([+-]\d+) Delay=(\d+) C=(\d+)  D=(\d+)")
        same(f"{what} interval", int(interval), record["interval"])
        same(f"{what} detune", int(detune), record["detune"])
        same(f"{what} delay", int(delay), record["delay"])
        outputs = record["osc2"]["outputs"]
        same(f"{what} osc2 outputs", [int(c), int(d)], [outputs["c"], outputs["d"]])
        same(f"{what} osc2 outputs label", f"C={c}  D={d}", outputs["label"])
    envelope(lines, record, "osc_eg", ["S", "AT", "A", "DT", "RT", "R", "L", "T"], what)


def check_filter(lines, record, block, title, what):
    heading(lines, record, title, what)
    w = f"{what} {title}"
    cutoff, intensity, color = lines.take(r"Cutoff=(\d+)  EG Intensity=(\d+)  Color=(\d+)")
    same(f"{w} cutoff", int(cutoff), block["vdf_cutoff"])
    same(f"{w} EG intensity", int(intensity), block["vdf_eg_intensity"])
    same(f"{w} color", int(color), block["vdf_color"])
    amount, key, mode = lines.take(r"KBD Track: Amount=([+-]\d+)     Key=(\S+) +(\S+)")
    same(f"{w} KBD amount", int(amount), block["vdf_kbd_amount"])
    same(f"{w} KBD key", key, label(block["vdf_kbd_key"]))
    same(f"{w} KBD mode", mode, label(block["kbd_track_modes"]["vdf_mode"]))
    time_line(lines, block["vdf_kbd_time"], block["vdf_kbd_time_signs"], f"{w} KBD")
    amount, color = lines.take(r"Vel\.Sense: Amount=([+-]\d+)       Color=([+-]\d+)")
    same(f"{w} Vel amount", int(amount), block["vdf_vel_amount"])
    same(f"{w} Vel color", int(color), block["vdf_vel_color"])
    time_line(lines, block["vdf_vel_time"], block["vdf_vel_time_signs"], f"{w} Vel")
    envelope(lines, block, "vdf_eg", ["AT", "A", "DT", "B", "ST", "S", "RT", "R"], w)


def check_amp(lines, record, block, title, what):
    heading(lines, record, title, what)
    w = f"{what} {title}"
    amount, key, mode = lines.take(r"KBD Track: Amount=([+-]\d+)     Key=(\S+) +(\S+)")
    same(f"{w} KBD amount", int(amount), block["vda_kbd_amount"])
    same(f"{w} KBD key", key, label(block["vda_kbd_key"]))
    same(f"{w} KBD mode", mode, label(block["kbd_track_modes"]["vda_mode"]))
    time_line(lines, block["vda_kbd_time"], block["vda_kbd_time_signs"], f"{w} KBD")
    same(f"{w} Vel amount", int(lines.take(r"Vel\.Sense: Amount=([+-]\d+)")[0]),
         block["vda_vel_amount"])
    time_line(lines, block["vda_vel_time"], block["vda_vel_time_signs"], f"{w} Vel")
    envelope(lines, block, "vda_eg", ["AT", "A", "DT", "B", "ST", "S", "RT"], w)


def check_mg(lines, record, what):
    heading(lines, record, "7: VDF MG/JS", what)
    flags = record["mg_flags"]
    wave, freq, delay, intensity = lines.take(r"VDFMG (.+)  Freq=(\d+) DL(\d+) I:(\d+)")
    same(f"{what} wave", wave, label(flags["wave"]))
    same(f"{what} freq", int(freq), record["mg_freq"])
    same(f"{what} DL", int(delay), record["mg_delay"])
    same(f"{what} I", int(intensity), record["mg_intensity"])
    osc, at, js, sync = lines.take(r" {6}OSC:(.{3}) {8}AT(\d+) JS(\d+) S:(.{4})")
    same(f"{what} OSC", word(osc), label(flags["osc"]))
    same(f"{what} AT", int(at), record["mg_at"])
    same(f"{what} JS", int(js), record["mg_js"])
    same(f"{what} SYNC", word(sync), label(flags["sync"]))
    lines.take("")
    joystick, aftertouch = lines.take(r"Pitch Bend: Joystick=([+-]\d+) Aftertouch=([+-]\d+)")
    same(f"{what} bend", [int(joystick), int(aftertouch)],
         [record["bend_joystick"], record["bend_aftertouch"]])
    joystick, aftertouch = lines.take(r"    Cutoff: Joystick=([+-]\d+) Aftertouch=([+-]\d+)")
    same(f"{what} cutoff", [int(joystick), int(aftertouch)],
         [record["cutoff_joystick"], record["cutoff_aftertouch"]])
    same(f"{what} level", int(lines.take(r"     Level: Aftertouch=([+-]\d+)")[0]),
         record["level_aftertouch"])


def check_effects(lines, record, what):
    heading(lines, record, "8: EFFECT", what)
    for n in (1, 2):
        w = f"{what} FX{n}"
        number, name, on, source, intensity = lines.take(
            rf"FX{n} (\d+):(.*):(ON |OFF) Mod:(.*) I:([+-]\d+)")
        same(f"{w} type", int(number), value(record[f"fx{n}_type"]))
        same(f"{w} name", name.rstrip(), label(record[f"fx{n}_type"]))
        same(f"{w} on", word(on), label(record["fx_switches"][f"fx{n}_on"]))
        same(f"{w} mod", source.rstrip(), label(record[f"fx{n}_mod_source"]))
        same(f"{w} I", int(intensity), record[f"fx{n}_mod_intensity"])
        lines.take("each effect has own params")
        if n == 1:
            lines.take("")
    lines.take(r"\[ \?{9} \] C Pan = 00:00  D Pan = 00:00")


def check_programs(lines, document, what):
    count = int(lines.take(r"(-?\d+) PROGRAM DATA: ")[0])
    same(f"{what} programs count", count, document["header"]["programs_count"])
    for record in document["programs"]["records"]:
        w = f"{what} {record['program']}#{record['index']}"
        double = record["kind"] == "double"
        check_oscillator(lines, record, w)
        check_filter(lines, record, record["osc1"], "2: VDF 1", w)
        if double:
            check_filter(lines, record, record["osc2"], "3: VDF 2", w)
        check_amp(lines, record, record["osc1"], "4: VDA 1", w)
        if double:
            check_amp(lines, record, record["osc2"], "5: VDA 2", w)
        check_mg(lines, record, w)
        check_effects(lines, record, w)


def check(what, path):
    report = subprocess.run([pcgdump, path], capture_output=True, check=True).stdout
    document = json.loads(subprocess.run([pcgdump, "--json", path], capture_output=True,
                                         check=True).stdout)
    lines = Lines(report.decode("latin-1"))
    lines.take("")
    same(f"{what} title", lines.take(r"KORG PCG file (.*)")[0], document["path"])
    lines.take("")
    try:
        check_names(lines, document, what)
        check_drums(lines, document, what)
        check_programs(lines, document, what)
    except AssertionError as error:
        failures.append(f"{what}: {error}")
        return
    same(f"{what} end of the report", lines.lines[lines.at:], [""])


check("demo", os.path.join(source_dir, "examples", "demo.pcg"))
with tempfile.TemporaryDirectory(prefix="pcgdump-agree-") as work:
    generated = os.path.join(work, "generated.pcg")
    subprocess.run([pcg_generate, "--counts", "70", "150", "80", generated], check=True)
    check("generated", generated)

for failure in failures[:20]:
    print("FAILED", failure)
print(f"report and JSON compared, {len(failures)} disagreements")
sys.exit(1 if failures else 0)
