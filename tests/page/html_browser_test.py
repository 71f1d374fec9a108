#!/usr/bin/env python3
"""The page in a real browser: headless Chromium loads, from disk, the demo's page and the page
of a file built here, whose names and path are hostile markup. The rendered DOM must hold one
panel per program with its three plots, lines whose points are the stored values, the names
and the path as text with no element of their making, nothing run, and no error reported; the
demo's plots, names and drum kits must agree with its report. The demo's page weighs at most 20
times the file, lays out at 390 pixels wide with no sideways scroll, and its names sheet prints
on one page; the time Chromium takes to open it and the page of a 1.44 MB file is measured and
said, never a condition. A screenshot of the demo's page is saved for a person to look at.

    html_browser_test.py PCGDUMP PCG_GENERATE DEMO_PCG OUT_DIR

Exits 77 when chromium is not installed (.ci/install-deps installs it)."""

import base64
import os
import re
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

# The width of the held part of an envelope, in the units of the stored times, as the page's
# legend says it.
HELD = 50

# The elements the page is made of; anything else in the DOM came from somewhere else.
PAGE_ELEMENTS = set(
    "html head meta title style body header h1 code p strong table caption thead tbody tr th td "
    "nav h2 h3 a span wbr ul li main section article div figure svg polyline figcaption b "
    "details summary dl dt dd footer".split()
)

# Gathers what the checks need from the rendered page.
DOM_FACTS = r"""
(() => {
  const all = (root, s) => Array.from(root.querySelectorAll(s));
  const line = p => ({style: p.getAttribute('class'), points: p.getAttribute('points'),
                      stroke: getComputedStyle(p).stroke, dash: getComputedStyle(p).strokeDasharray});
  return {
    title: document.title,
    h1: document.querySelector('h1').textContent,
    csp: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
    status: document.getElementById('status').textContent,
    stateOpen: document.querySelector('details.state').open,
    tags: Array.from(new Set(all(document, '*').map(e => e.localName))),
    panels: all(document, 'article').map(a => ({
      id: a.id, kind: a.className,
      heading: a.querySelector('h3').textContent,
      number: a.querySelector('h3 .num').textContent,
      name: a.querySelector('h3 .name') ? a.querySelector('h3 .name').textContent : null,
      links: all(a, 'a').map(l => [l.getAttribute('href'), l.textContent]),
      tables: all(a, '.blocks caption').map(c => c.textContent),
      rows: Object.fromEntries(all(a, '.blocks table').map(t => [
        t.caption.textContent,
        all(t, 'tr').map(tr => Array.from(tr.cells).map(c => c.textContent.trim()))])),
      quiet: (() => {
        const row = all(a, '.blocks tr').find(tr => tr.cells.length === 3);
        if (!row) return null;
        const [stored, value] = [row.cells[2], row.cells[1]];
        return {raw: getComputedStyle(stored).color, label: getComputedStyle(value).color,
                rawSize: parseFloat(getComputedStyle(stored).fontSize),
                labelSize: parseFloat(getComputedStyle(value).fontSize)};
      })(),
      plots: all(a, 'figure').map(f => ({
        caption: f.querySelector('figcaption').textContent,
        hidden: f.querySelector('svg').getAttribute('aria-hidden'),
        lines: all(f, 'polyline').map(line)}))})),
    grid: all(document, 'table.grid tbody td').map(td => ({
      number: td.querySelector('.num').textContent,
      name: td.querySelector('.name') ? td.querySelector('.name').textContent : null,
      text: td.textContent,
      tooltip: td.querySelector('.name') ? td.querySelector('.name').title : null,
      href: td.querySelector('a') ? td.querySelector('a').getAttribute('href') : null})),
    kitLinks: all(document, 'nav a[href^="#kit-"]').map(a => a.textContent),
    kits: all(document, 'section.kit').map(s => ({
      id: s.id, heading: s.querySelector('h3').textContent,
      caption: s.querySelector('caption') ? s.querySelector('caption').textContent : null,
      columns: all(s, 'thead th').map(th => th.textContent.trim()),
      rowHeads: all(s, 'tbody tr').map(tr => tr.cells[0].localName),
      rows: all(s, 'tbody tr').map(tr => Array.from(tr.cells).map(c => c.textContent.trim()))})),
    legend: all(document, 'details.legend dt').map(dt => dt.textContent),
    back: all(document, '.top a').map(a => a.getAttribute('href')),
    brokenLinks: all(document, 'a[href^="#"]').map(a => a.getAttribute('href'))
                   .filter(h => !document.getElementById(h.slice(1))),
  };
})()
"""

# The region of the first double program's heading, plots and first row of settings tables,
# scrolled to first: the page leaves the panels out of sight unrendered.
PANEL_CLIP = r"""
(() => {
  const panel = document.querySelector('article.double');
  panel.scrollIntoView();
  const top = panel.getBoundingClientRect();
  const tables = Array.from(panel.querySelectorAll('.blocks table'), t => t.getBoundingClientRect());
  const bottom = Math.max(...tables.filter(b => b.top === tables[0].top).map(b => b.bottom));
  return {x: top.left + scrollX, y: top.top + scrollY, width: top.width,
          height: bottom - top.top + 8};
})()
"""

# How wide the page lays out against the window.
LAYOUT_FACTS = r"""
(() => ({width: document.documentElement.scrollWidth, window: innerWidth}))()
"""

# What the print style sheet makes of the page.
PRINT_FACTS = r"""
(() => ({
  body: getComputedStyle(document.body).backgroundColor,
  card: getComputedStyle(document.querySelector('article')).breakInside,
  nav: getComputedStyle(document.querySelector('nav')).breakAfter,
  back: getComputedStyle(document.querySelector('.top')).display,
}))()
"""

# Tries what an escaping fault would let a file do, and answers whether any of it ran.
CSP_PROBE = r"""
new Promise(done => {
  const before = document.title;
  document.body.insertAdjacentHTML('beforeend',
      '<img src="x" onerror="document.title=\'ran\'"><div onclick="x">');
  const s = document.createElement('script');
  s.textContent = "document.title = 'ran'";
  document.body.appendChild(s);
  setTimeout(() => done(document.title !== before), 500);
})
"""


class Checks:
    """Counts the checks, says each failure, and closes with the counts."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, condition, what, detail=""):
        if condition:
            self.passed += 1
        else:
            self.failed += 1
            print("FAILED: %s%s" % (what, ("\n  " + str(detail)) if detail else ""))

    def equal(self, got, expected, what):
        self.check(got == expected, what, "got      %r\n  expected %r" % (got, expected))


# ---- A file built here --------------------------------------------------------------------------


def pcg_file(names, drums, programs):
    """Answers the bytes of a PCG file: the header, then the three sections back to back."""
    header = bytearray(88)
    header[0:4] = b"KORG"
    body = bytearray()
    for entry, contents in ((24, names), (40, drums), (56, programs)):
        struct.pack_into("<ii", header, entry, 88 + len(body), len(contents))
        body += contents
    return bytes(header + body)


def name_record(name):
    return name.ljust(10, b"\0")[:10]


def program_record(name, stored):
    """Answers a 164-byte program record: the name, zeros, and each stored offset's byte."""
    record = bytearray(name_record(name) + bytes(154))
    for offset, value in stored.items():
        record[offset] = value & 0xFF
    return bytes(record)


# The hostile names: each is a piece of markup that must show as text; then a name of blanks.
HOSTILE_NAMES = [b"<script>", b'"><img src', b"</td></tr>", b"&amp;<b>"]
BLANK_NAME = b"   "

# Program 0, single: the pitch envelope S -10, AT 20, A +100, DT 30, RT 40, R -20; oscillator 1's
# filter envelope AT 10 A +50 DT 20 B -30 ST 30 S +40 RT 15 R +5, its amplifier envelope AT 5
# A +127 DT 10 B +90 ST 20 S +60 RT 30.
SINGLE = {21: -10, 22: 20, 23: 100, 24: 30, 25: 40, 26: -20,
          57: 10, 58: 50, 59: 20, 60: -30, 61: 30, 62: 40, 63: 15, 64: 5,
          71: 5, 72: 127, 73: 10, 74: 90, 75: 20, 76: 60, 77: 30}
# Program 1, double: oscillator 2's filter envelope AT 1 A -128 DT 2 B 0 ST 3 S +1 RT 4 R -1,
# its amplifier envelope AT 99 A +1 DT 0 B +2 ST 0 S +3 RT 1; everything of oscillator 1 is 0.
DOUBLE = {10: 1, 87 + 17: 1, 87 + 18: -128, 87 + 19: 2, 87 + 20: 0, 87 + 21: 3, 87 + 22: 1,
          87 + 23: 4, 87 + 24: -1, 87 + 31: 99, 87 + 32: 1, 87 + 33: 0, 87 + 34: 2, 87 + 35: 0,
          87 + 36: 3, 87 + 37: 1}
# The drum entry of the format's worked example, and one of all zeros.
DRUM_ENTRY = bytes.fromhex("0C00242F007FFE100312") + bytes(12)


def check_hand_built(checks, facts, path, problems):
    checks.equal(facts["h1"], "KORG PCG file " + path, "the path shows as text in the heading")
    checks.equal(facts["title"], "KORG PCG file " + path, "the path shows as text in the title")
    checks.equal(facts["csp"], "default-src 'none'; style-src 'unsafe-inline'; base-uri 'none'; "
                 "form-action 'none'", "the page's Content-Security-Policy")
    checks.equal(facts["status"], "Exit status 0: the report would be complete.", "the status")
    checks.check(set(facts["tags"]) <= PAGE_ELEMENTS, "no element but the page's own",
                 sorted(set(facts["tags"]) - PAGE_ELEMENTS))
    checks.equal(problems, [], "nothing reported on the console, no exception, no dialog")
    checks.equal(facts["brokenLinks"], [], "every link leads to a place on the page")

    checks.equal(facts["stateOpen"], False, "the file's technical state waits in a fold")
    grid = facts["grid"]
    checks.equal(len(grid), 64, "the grid has a cell for each normal program")
    checks.equal([c["name"] for c in grid[:4]], [n.decode() for n in HOSTILE_NAMES],
                 "the hostile names show as text in the grid")
    checks.equal(grid[0]["text"], "D11 <script>", "a cell's number and name are two words")
    checks.equal([c["href"] for c in grid[:3]], ["#program-0", "#program-1", None],
                 "the cells of the programs with panels link to them")
    checks.equal((grid[4]["name"], grid[4]["tooltip"]), ("   ", "3 blanks"),
                 "a name of blanks keeps its blanks, and its tooltip says so")
    checks.equal([c["number"] for c in grid[::9]], ["D11", "D22", "D33", "D44", "D55", "D66",
                                                   "D77", "D88"], "the grid is bank by program")
    checks.equal(facts["back"], ["#glance"], "one link back to the programs stands by the panels")

    panels = facts["panels"]
    checks.equal([(p["id"], p["number"], p["name"], p["kind"]) for p in panels],
                 [("program-0", "D11", "<img src=x", "single"),
                  ("program-1", "D12", "</script>", "double")], "one panel per program")
    checks.equal(panels[0]["heading"], "D11 <img src=x single",
                 "a panel's heading reads as words: number, name, kind")
    checks.equal(panels[0]["tables"], ["Oscillator (1)", "Level and output (1)",
                                       "Filter, VDF (2)", "Amplifier, VDA (4)",
                                       "Modulation, VDF MG/JS (7)", "Effects (8)"],
                 "a single program's tables, with the report's block numbers")
    checks.equal(panels[1]["tables"], ["Oscillators (1)", "Levels and outputs (1)",
                                       "Filter, VDF (2 and 3)", "Amplifier, VDA (4 and 5)",
                                       "Modulation, VDF MG/JS (7)", "Effects (8)"],
                 "a double program's tables, its second oscillator's blocks beside the first's")
    for panel, counts in zip(panels, ([1, 1, 1], [1, 2, 2])):
        checks.equal([len(p["lines"]) for p in panel["plots"]], counts,
                     "the plots of " + panel["number"])
        checks.equal([p["hidden"] for p in panel["plots"]], ["true"] * 3,
                     "the drawings are hidden from a screen reader, which reads the captions")

    check_settings(checks, panels)

    pitch, filter_, amp = panels[0]["plots"]
    checks.equal(pitch["lines"][0]["points"], "0,-10 20,100 50,0 100,0 140,-20",
                 "the pitch envelope's points: S, then AT to A, DT to 0, held, RT to R")
    checks.equal(filter_["lines"][0]["points"], "0,0 10,50 30,-30 60,40 110,40 125,5",
                 "the filter envelope's points: 0, AT to A, DT to B, ST to S, held, RT to R")
    checks.equal(amp["lines"][0]["points"], "0,0 5,127 15,90 35,60 85,60 115,0",
                 "the amplifier envelope's points: 0, AT to A, DT to B, ST to S, held, RT to 0")
    checks.equal(pitch["caption"], "Pitch envelope S -10, AT 20, A +100, DT 30, RT 40, R -20",
                 "the pitch plot's caption says its stored values")
    checks.equal(amp["caption"], "Amplifier envelope (VDA) AT 05, A +127, DT 10, B +90, ST 20, "
                 "S +60, RT 30", "the amplifier plot's caption")

    _, filter2, amp2 = panels[1]["plots"]
    one, two = filter2["lines"]
    checks.equal([one["points"], two["points"]],
                 ["0,0 0,0 0,0 0,0 50,0 50,0", "0,0 1,-128 3,0 6,1 56,1 60,-1"],
                 "a double program's filter envelopes, both in one plot")
    checks.equal(amp2["lines"][1]["points"], "0,0 99,1 99,2 99,3 149,3 150,0",
                 "oscillator 2's amplifier envelope")
    checks.check(one["stroke"] != two["stroke"], "the two oscillators' colours differ",
                 (one["stroke"], two["stroke"]))
    checks.check(one["dash"] == "none" and two["dash"] not in ("", "none"),
                 "the two oscillators' line styles differ", (one["dash"], two["dash"]))
    checks.check("osc 2, dashed:" in filter2["caption"],
                 "the caption tells the dashed line's oscillator", filter2["caption"])

    checks.equal(facts["kits"], [{
        "id": "kit-7", "heading": "Drum kit Dr7", "caption": "The drums of kit Dr7, one a slot",
        "columns": ["Slot", "Sound", "Sound name", "Key", "Level offset", "D value", "EX code",
                    "Pan", "Output pair", "Other bytes"],
        "rowHeads": ["th", "th"],
        "rows": [["00", "011", "PianoPad 1", "C2", "-02", "+03", "EX1", "CNT", "C=1  D=2",
                  "00 7F 10 00 00 00 00 00 00 00 00 00 00 00 00"],
                 ["01", "---", "", "C-1", "+00", "+00", "---", "L15", "C=0  D=0",
                  "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"]]}],
        "the drum kit's table: slot, sound and its name, key, level offset, D, EX, pan, output "
        "pair, and the bytes no field reads, under header cells and a caption")
    checks.equal(facts["kitLinks"], ["Dr7 2 drums"], "the kit's link reads as words")
    checks.check("Voice" in facts["legend"] and facts["legend"].count("AT sign") == 1,
                 "the legend says what each setting is, once", facts["legend"])


# The visible rows of D11's oscillator and effect tables: each field by its name, its label or
# its number, and in the quieter column the number behind a label or a bit field's byte; a bit
# field's parts in its row.
SINGLE_OSCILLATOR_ROWS = [
    ["Oscillator mode", "Single", "00"],
    ["Voice", "Mono/Poly Poly, Hold Off", "00"],
    ["Oscillator 1 sound", "A.Piano 1", "000"],
    ["Pitch envelope value T", "+00"],
    ["Pitch envelope value L", "+00"],
]
SINGLE_EFFECT_ROWS = [
    ["Effect 1 type", "FX???", "00"],
    ["Effect 2 type", "FX???", "00"],
    ["Effect switches", "Effect 1 on OFF, Effect 2 on OFF", "00"],
    ["Effect 1 modulation source", "NONE", "00"],
    ["Effect 1 modulation intensity", "+00"],
    ["Effect 2 modulation source", "NONE", "00"],
    ["Effect 2 modulation intensity", "+00"],
]


def check_settings(checks, panels):
    rows = panels[0]["rows"]
    checks.equal(rows["Oscillator (1)"], SINGLE_OSCILLATOR_ROWS,
                 "the oscillator block's rows as a person reads them")
    checks.equal(rows["Effects (8)"], SINGLE_EFFECT_ROWS, "the effect block's rows")
    checks.equal(rows["Modulation, VDF MG/JS (7)"][0],
                 ["Modulation generator", "MG waveform TRIANGLE, MG OSC switch OFF, MG SYNC "
                  "switch OFF", "00"], "the modulation generator's parts in its row")
    double = panels[1]["rows"]
    checks.equal(double["Filter, VDF (2 and 3)"][0:2], [["", "Osc 1", "Osc 2"],
                                                       ["Cutoff", "00", "00"]],
                 "the two oscillators' values side by side under their names")
    quiet = panels[0]["quiet"]
    checks.check(quiet is not None and quiet["raw"] != quiet["label"] and
                 quiet["rawSize"] < quiet["labelSize"],
                 "the stored number stands in a quieter column", quiet)


# ---- The demo against its report ----------------------------------------------------------------


def envelope_points(start, stages):
    """Answers the points of a line: stages of (time, level), a time of None the hold."""
    across, level = 0, start
    points = ["%d,%d" % (across, level)]
    for time, reached in stages:
        if time is None:
            across += HELD
        else:
            across, level = across + time, reached
        points.append("%d,%d" % (across, level))
    return " ".join(points)


def report_facts(report):
    """Answers what the report says of the names, the drum entries and each program's
    envelopes."""
    lines = report.split("\n")
    count = int(lines[3].split()[0])
    names = []
    for line in lines[4:4 + (min(count, 64) + 3) // 4]:
        for at in range(0, len(line), 18):
            names.append((line[at + 2:at + 6].strip(), line[at + 8:at + 18].lstrip()))
    drums = [list(m.groups()) for m in re.finditer(
        r"^#(\d\d)  (\S+)   (\S+) *  -1   L([+-]\d+) D([+-]\d+) (\S+) Pan=(\S+) (C=.  D=.) \| "
        r"((?:[0-9A-F]{2} )*[0-9A-F]{2}) ?$", report, re.M)]
    programs = {}
    for block in report.split("\nPROG ")[1:]:
        heading, body = block.split("\n", 1)
        number, title = heading[11:14], heading[15:]
        plots = programs.setdefault(number, {"pitch": [], "filter": [], "amp": []})
        if title == "1: OSCILLATOR":
            m = re.search(r"^S([+-]\d+) AT(\d+) A([+-]\d+) DT(\d+) RT(\d+) R([+-]\d+) L", body, re.M)
            s, at, a, dt, rt, r = map(int, m.groups())
            plots["pitch"].append(envelope_points(s, [(at, a), (dt, 0), (None, 0), (rt, r)]))
        elif "VDF" in title and "MG" not in title:
            m = re.search(r"^AT(\d+) A([+-]\d+) DT(\d+) B([+-]\d+) ST(\d+) S([+-]\d+) RT(\d+) "
                          r"R([+-]\d+)$", body, re.M)
            at, a, dt, b, st, s, rt, r = map(int, m.groups())
            plots["filter"].append(envelope_points(0, [(at, a), (dt, b), (st, s), (None, 0),
                                                       (rt, r)]))
        elif "VDA" in title:
            m = re.search(r"^AT(\d+) A([+-]\d+) DT(\d+) B([+-]\d+) ST(\d+) S([+-]\d+) RT(\d+)$",
                          body, re.M)
            at, a, dt, b, st, s, rt = map(int, m.groups())
            plots["amp"].append(envelope_points(0, [(at, a), (dt, b), (st, s), (None, 0),
                                                    (rt, 0)]))
    return names, drums, programs


def check_demo(checks, facts, report, problems):
    names, drums, programs = report_facts(report)
    checks.equal(problems, [], "the demo's page reports nothing on the console")
    checks.check(set(facts["tags"]) <= PAGE_ELEMENTS, "the demo's page has only its own elements")
    checks.equal(facts["brokenLinks"], [], "every link of the demo's page leads somewhere")
    checks.equal(len(facts["panels"]), len(programs), "one panel per program of the report")
    checks.equal([p["number"] for p in facts["panels"]], list(programs),
                 "the panels in the report's order")
    checks.equal([(c["number"], c["name"]) for c in facts["grid"]], names,
                 "the grid's names are the report's")
    rows = [row for kit in facts["kits"] for row in kit["rows"]]
    checks.equal(len(rows), 120, "the demo's two kits have 60 rows each")
    checks.equal([[r[0], r[1], r[3], r[4], r[5], r[6], r[7], r[8], r[9]] for r in rows], drums,
                 "the drum kits' tables hold the report's drum lines and the bytes after its |")
    checks.equal(facts["kitLinks"], ["Dr7 60 drums", "Dr8 60 drums"], "the kits' links")
    drum_panels = {p["number"]: p["links"] for p in facts["panels"] if p["kind"] == "drum"}
    checks.equal(drum_panels, {"Dr7": [["#kit-7", "Its drum kit, Dr7"]],
                               "Dr8": [["#kit-8", "Its drum kit, Dr8"]]},
                 "each drum program links to its kit")
    for panel in facts["panels"]:
        got = {kind: [line["points"] for line in p["lines"]]
               for kind, p in zip(("pitch", "filter", "amp"), panel["plots"])}
        checks.equal(got, programs[panel["number"]],
                     "the envelopes of %s are the report's numbers" % panel["number"])


def check_layout(checks, browser, pages):
    """The demo's page on a phone's width, and in print."""
    for what in ("hand-built", "demo"):
        session = browser.open_page(390, 800)
        browser.load(session, pages[what])
        layout = browser.evaluate(session, LAYOUT_FACTS)
        checks.check(layout["width"] <= layout["window"], "the %s page has no sideways scroll at "
                     "390 pixels wide" % what, layout)
    session = browser.open_page()
    browser.load(session, pages["names"])
    pdf = base64.b64decode(browser.send("Page.printToPDF", {}, session=session)["data"])
    sheets = len(re.findall(rb"/Type\s*/Page[^s]", pdf))
    checks.equal(sheets, 1, "the demo's names print on one sheet")
    session = browser.open_page()
    browser.send("Emulation.setEmulatedMedia", {"media": "print"}, session=session)
    browser.load(session, pages["demo"])
    printed = browser.evaluate(session, PRINT_FACTS)
    checks.equal(printed, {"body": "rgba(0, 0, 0, 0)", "card": "avoid", "nav": "page",
                           "back": "none"},
                 "in print: no background, a card not split, the glance a sheet of its own, "
                 "no link back")


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    pcgdump, pcg_generate, demo, out_dir = sys.argv[1:]
    chromium = cdp.find_chromium()
    if chromium is None:
        print("SKIPPED: chromium is not installed (.ci/install-deps installs it)")
        return 77
    if os.environ.get("PCGDUMP_TARGET") == "windows":
        print("SKIPPED: the test names a folder and a file after markup, with '<', '>' and '\"', "
              "which Windows does not allow in a name")
        return 77
    checks = Checks()
    with tempfile.TemporaryDirectory(prefix="pcgdump-page-") as work:
        # A path that is markup itself: a folder and a file named after the hostile names.
        folder = os.path.join(work, "<script>alert(1)<")
        os.mkdir(folder)
        hostile = os.path.join(folder, "script>\"><img src=x onerror=alert(1)>.pcg")
        names = b"".join(name_record(n) for n in HOSTILE_NAMES + [BLANK_NAME])
        programs = program_record(b"<img src=x", SINGLE) + program_record(b"</script>", DOUBLE)
        with open(hostile, "wb") as out:
            out.write(pcg_file(names, DRUM_ENTRY + bytes(22), programs))

        # A file of 1.44 MB, as the generator makes one of that size.
        large = os.path.join(work, "large.pcg")
        subprocess.run([pcg_generate, "--size", "1474490", large], check=True, timeout=60)

        pages = {}
        for what, path, options in (("hand-built", hostile, []), ("demo", demo, []),
                                    ("names", demo, ["--names"]), ("large", large, [])):
            page = os.path.join(work, what + ".html")
            with open(page, "wb") as out:
                run = subprocess.run([pcgdump, "--html"] + options + [path], stdout=out,
                                     timeout=120)
            checks.equal(run.returncode, 0, "the %s file's page is made" % what)
            pages[what] = page
        demo_size, demo_page = os.path.getsize(demo), os.path.getsize(pages["demo"])
        checks.check(demo_page <= 20 * demo_size, "the demo's page weighs at most 20 times the "
                     "file", "%d bytes for a file of %d" % (demo_page, demo_size))
        print("the demo's page: %d bytes, %.1f times the file's %d" %
              (demo_page, demo_page / demo_size, demo_size))
        print("the 1.44 MB file's page: %d bytes, %.1f times the file's %d" %
              (os.path.getsize(pages["large"]), os.path.getsize(pages["large"]) /
               os.path.getsize(large), os.path.getsize(large)))
        report = subprocess.run([pcgdump, demo], capture_output=True, timeout=60).stdout.decode()

        browser = cdp.Browser(chromium)
        try:
            session = browser.open_page()
            browser.load(session, pages["hand-built"])
            check_hand_built(checks, browser.evaluate(session, DOM_FACTS), hostile,
                             browser.problems(session))
            ran = browser.send("Runtime.evaluate", {"expression": CSP_PROBE, "awaitPromise": True,
                                                    "returnByValue": True}, session=session)
            checks.equal(ran["result"]["value"], False,
                         "the page's policy stops an inline script and an event handler")
            checks.check(any("Content Security Policy" in p for p in browser.problems(session)),
                         "the browser reports the policy's refusals", browser.problems(session))

            session = browser.open_page(1200, 1600)
            browser.load(session, pages["demo"])
            check_demo(checks, browser.evaluate(session, DOM_FACTS), report,
                       browser.problems(session))
            shot = os.path.join(out_dir, "html-demo.png")
            browser.screenshot(session, shot)
            print("screenshot of the demo's page: " + shot)
            # The heading, the plots and the first settings of the first double program, as the
            # README shows them.
            clip = browser.evaluate(session, PANEL_CLIP)
            shot = os.path.join(out_dir, "html-demo-panel.png")
            browser.screenshot(session, shot, clip)
            print("screenshot of a panel's plots and settings: " + shot)

            check_layout(checks, browser, pages)
            # How long the browser takes to open the pages, to their load event: said, not
            # checked, as a loaded machine takes longer.
            for what in ("demo", "large"):
                session = browser.open_page()
                started = time.monotonic()
                browser.load(session, pages[what])
                print("Chromium opened the %s page in %.2f s" % (what, time.monotonic() - started))
        finally:
            browser.close()
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
