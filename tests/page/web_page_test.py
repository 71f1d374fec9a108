#!/usr/bin/env python3
"""The web page, the tool compiled to WebAssembly, in a real browser: headless Chromium opens the
built folder from disk (file://) and from a local static server (python3 -m http.server on
127.0.0.1), hands it files through its file inputs and by dropping them, and saves every output
through the page's own save links. Each saved report, JSON document, page and comparison with
the demo must be byte for byte what the native tool prints for the demo and for every file of
the regression corpus, with the same messages and status shown on the page in words; so must
the outputs of a choice of programs and of the demo the page carries. The folder must stay under
1.5 MB. No request may go beyond the folder's own files, nothing
may appear on the console, no exception may be thrown, and the names and the path of a hostile
file must show as text, create no element and run nothing, neither in the page nor in the frame
that shows the tool's page. A screenshot of the page with the demo is saved for the README.

    web_page_test.py SITE_DIR PCGDUMP DEMO_PCG REGRESSION_DIR SCREENSHOT

PCGDUMP is the native tool. Exits 77 when chromium is not installed (.ci/install-deps installs
it)."""

import base64
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
from html_browser_test import (  # noqa: E402
    CSP_PROBE, DOUBLE, DRUM_ENTRY, HOSTILE_NAMES, PAGE_ELEMENTS, SINGLE, Checks, name_record,
    pcg_file, program_record)

# The folder's files: the only ones the page may ask for.
SITE_FILES = ("index.html", "style.css", "pcgdump.js", "page.js")

# The elements of the page itself, and those its script makes for the list of programs;
# anything else in its DOM came from somewhere else.
SITE_ELEMENTS = set(
    "html head meta title link script body header h1 h2 p code strong main section div label "
    "input button pre details summary fieldset legend iframe footer span a".split())

# The policy the page carries, as its folder's README section quotes it.
SITE_POLICY = ("default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; worker-src blob:; "
               "style-src 'self' 'unsafe-inline'; base-uri 'none'; form-action 'none'")

# The views, the option of each one's form and the extension of its saved file.
VIEWS = (("report", [], ".txt"), ("json", ["--json"], ".json"), ("page", ["--html"], ".html"))

# What the page says of each exit status of a dump and of a comparison, typed from the manual.
DUMP_WORDS = {
    0: "the whole report was printed",
    1: "no report: the file cannot be read, or it is not a PCG file",
    3: "the report was printed, but a listing it shows ended early: its section was cut short "
       "or could not be reached",
}
DIFF_WORDS = {0: "the two files hold the same bytes", 1: "the files differ",
              2: "trouble: a file cannot be read or is not a PCG file"}

# Gathers the page's own facts.
PAGE_FACTS = r"""
(() => ({
  title: document.title,
  csp: document.querySelector('meta[http-equiv="Content-Security-Policy"]').content,
  tags: Array.from(new Set(Array.from(document.querySelectorAll('*')).map(e => e.localName))),
  state: document.getElementById('state').textContent,
  messages: document.getElementById('messages').hidden ? '' : document.getElementById('messages').textContent,
  programs: Array.from(document.querySelectorAll('#program-list label')).map(l => l.textContent),
  report: document.getElementById('report').textContent,
  commands: ['page', 'report', 'json', 'diff'].map(v => document.getElementById('command-' + v).textContent),
  saves: ['page', 'report', 'json', 'diff'].map(v => document.getElementById('save-' + v).hidden ? null
                                                   : document.getElementById('save-' + v).download),
  diffTab: !document.getElementById('tab-diff').hidden,
  version: document.getElementById('version').textContent,
  privacy: document.querySelector('.private').textContent.replace(/\s+/g, ' '),
  revert: !document.getElementById('revert').hidden,
}))()
"""


# How many programs the page lists to choose from.
LISTED = "document.querySelectorAll('#program-list label').length"


def run_native(pcgdump, args, cwd):
    """Answers the native tool's status, standard output and standard error for a command
    line, run in the folder of the files."""
    run = subprocess.run([pcgdump] + args, cwd=cwd, capture_output=True, timeout=120)
    return run.returncode, run.stdout, run.stderr


class SitePage:
    """One browser with the site open in one page, watching every target the page starts (its
    worker, the frame of the tool's page) and every download."""

    def __init__(self, browser, url, downloads):
        self.browser = browser
        self.downloads = downloads
        self.session = browser.open_page(1200, 900)
        self.sessions = [self.session]  # the page's and those of the targets it started
        self.frames = {}  # session -> target id of each frame attached
        browser.send("Network.enable", session=self.session)
        # Each target the page starts waits until it is watched, so that no request it makes
        # at once goes unseen.
        browser.send("Target.setAutoAttach", {"autoAttach": True, "waitForDebuggerOnStart": True,
                                              "flatten": True}, session=self.session)
        browser.send("Browser.setDownloadBehavior", {"behavior": "allowAndName",
                                                     "downloadPath": downloads,
                                                     "eventsEnabled": True})
        browser.send("Page.navigate", {"url": url}, session=self.session)
        browser.wait_for(lambda m: m.get("sessionId") == self.session and
                         m.get("method") == "Page.loadEventFired")
        self.wait(lambda: self.evaluate("document.body.dataset.tool === 'ready'"))

    def attach_new_targets(self):
        """Watches the targets the page started since the last look: their console, their
        exceptions and their requests; then lets each one run."""
        for m in list(self.browser.messages):
            if m.get("method") != "Target.attachedToTarget" or m.get("seen"):
                continue
            m["seen"] = True
            session = m["params"]["sessionId"]
            kind = m["params"]["targetInfo"]["type"]
            self.sessions.append(session)
            if kind == "iframe":
                self.frames[session] = m["params"]["targetInfo"]["targetId"]
            try:
                for domain in ("Runtime", "Log", "Network"):
                    self.browser.send(domain + ".enable", session=session, timeout=10)
                self.browser.send("Runtime.runIfWaitingForDebugger", session=session, timeout=10)
            except cdp.BrowserError:
                pass  # the target went away meanwhile: a frame replaced by the next page

    def evaluate(self, expression, gesture=False):
        result = self.browser.send("Runtime.evaluate", {"expression": expression,
                                                        "returnByValue": True,
                                                        "awaitPromise": True,
                                                        "userGesture": gesture},
                                   session=self.session)
        if "exceptionDetails" in result:
            raise cdp.BrowserError("evaluation failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def wait(self, condition, timeout=120):
        deadline = time.monotonic() + timeout
        while not condition():
            if time.monotonic() > deadline:
                raise cdp.BrowserError("the page did not get there in time")
            time.sleep(0.02)
            self.attach_new_targets()  # the page may wait for a target it started
        self.attach_new_targets()

    def node(self, selector):
        root = self.browser.send("DOM.getDocument", {"depth": 0}, session=self.session)["root"]
        return self.browser.send("DOM.querySelector", {"nodeId": root["nodeId"],
                                                       "selector": selector},
                                 session=self.session)["nodeId"]

    def settled(self, before):
        """Waits until the page has run every view for a change made after round `before`."""
        self.wait(lambda: self.evaluate(
            "document.body.dataset.busy === 'false' && Number(document.body.dataset.round) > %d"
            % before))

    def round(self):
        return int(self.evaluate("Number(document.body.dataset.round || 0)"))

    def choose(self, input_id, path):
        """Hands a file to one of the page's file inputs, as the file chooser does, and waits
        for every view."""
        before = self.round()
        self.browser.send("DOM.setFileInputFiles", {"files": [path], "nodeId":
                                                    self.node("#" + input_id)},
                          session=self.session)
        self.settled(before)

    def drop(self, paths, at=None):
        """Drops files on the page, as a file manager does, and waits for every view: the drag
        comes in over the page's files, and ends there or over the element `at` names."""
        before = self.round()
        data = {"items": [], "files": paths, "dragOperationsMask": 1}
        places = self.evaluate("""(() => {
            window.scrollTo(0, 0);
            const middle = (e) => {
                const r = e.getBoundingClientRect();
                const top = Math.max(r.top, 0), bottom = Math.min(r.bottom, innerHeight);
                return [r.left + r.width / 2, (top + bottom) / 2];
            };
            const files = middle(document.getElementById('drop'));
            return [files, %s];
        })()""" % ("middle(document.querySelector(%r))" % at if at else "files"))
        entry, end = places
        for kind, (x, y) in (("dragEnter", entry), ("dragOver", entry), ("dragOver", end),
                             ("drop", end)):
            self.browser.send("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y,
                                                          "data": data}, session=self.session)
        self.settled(before)

    def in_frame(self, expression):
        """Answers the value of an expression evaluated in the frame of the tool's page, once it
        is loaded, through the latest frame target that still answers: a frame's target goes
        when the frame is given the next page."""
        self.wait(lambda: self.evaluate("document.body.dataset.frame === 'loaded'"))
        deadline = time.monotonic() + 30
        while True:
            self.attach_new_targets()
            for session in reversed(list(self.frames)):
                try:
                    result = self.browser.send("Runtime.evaluate", {"expression": expression,
                                                                    "returnByValue": True},
                                               session=session, timeout=10)
                    return result["result"].get("value")
                except cdp.BrowserError:
                    del self.frames[session]
            if time.monotonic() > deadline:
                raise cdp.BrowserError("no frame of the tool's page answers")
            time.sleep(0.1)

    def key(self, key, code):
        """Presses and lets go of one key, as the keyboard does."""
        for kind in ("keyDown", "keyUp"):
            self.browser.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": key,
                                                         "windowsVirtualKeyCode": code},
                              session=self.session)

    def click(self, selector):
        """Clicks an element with the mouse, as a user does: its middle, scrolled into view."""
        # The mouse passes over the tool's page in its frame, whose process takes no input
        # while it lays a big page out: a user waits for it, and so does this.
        self.wait(lambda: self.evaluate("document.body.dataset.frame !== 'loading'"))
        # The browser finds what is under the mouse from the frames the page has drawn, not
        # from its layout: after a scroll, it waits for two frames drawn, or the click would
        # land where the element was, in the tool's page, say.
        box = self.evaluate("""(async () => {
            const e = document.querySelector(%r);
            e.scrollIntoView({block: 'center'});
            await new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)));
            const r = e.getBoundingClientRect();
            return {x: r.left + r.width / 2, y: r.top + r.height / 2};
        })()""" % selector)
        # A click made by the browser's own input path, as a user's mouse is: the browser counts
        # it as the user's, and lets a page save a file on each one. Mouse events handed straight
        # to the page (Input.dispatchMouseEvent) are not counted so, and after ten files saved
        # without the user, the browser would ask whether the page may save more (a question
        # headless Chromium cannot show) and save none.
        self.browser.send("Input.synthesizeTapGesture", {"x": box["x"], "y": box["y"],
                                                         "gestureSourceType": "mouse"},
                          session=self.session)

    def open_view(self, view):
        """Opens a view's tab and waits until the view is made: the page makes a view when its
        tab is opened."""
        self.click("#tab-" + view)
        self.wait(lambda: self.evaluate(
            "document.getElementById('view-%s').dataset.made === 'true' && "
            "document.body.dataset.busy === 'false'" % view))

    def save(self, view):
        """Clicks a view's save link and answers the name the browser was asked to give the
        file, and its bytes; (None, None) when the click starts no download or it is cancelled."""
        if view != "revert":
            self.open_view(view)
        # The download of this link's own object URL: nothing else answers for it.
        url = self.evaluate("document.getElementById(%r).href" % ("save-" + view))
        self.click("#save-" + view)
        try:
            begun = self.browser.wait_for(
                lambda m: m.get("method") == "Browser.downloadWillBegin" and
                m["params"]["url"] == url)
        except cdp.BrowserError:
            return None, None
        guid = begun["params"]["guid"]
        ended = self.browser.wait_for(lambda m: m.get("method") == "Browser.downloadProgress" and
                                      m["params"]["guid"] == guid and
                                      m["params"]["state"] in ("completed", "canceled"))
        if ended["params"]["state"] != "completed":
            return None, None
        path = os.path.join(self.downloads, guid)
        with open(path, "rb") as f:
            data = f.read()
        os.remove(path)
        return begun["params"]["suggestedFilename"], data

    def facts(self):
        self.attach_new_targets()
        return self.evaluate(PAGE_FACTS)

    def frame_elements(self):
        """Answers the names of the elements in the frame that shows the tool's page, read
        through the frame's own target: the frame runs no script of its own."""
        self.attach_new_targets()
        for session in reversed(list(self.frames)):
            try:
                root = self.browser.send("DOM.getDocument", {"depth": -1}, session=session,
                                         timeout=10)["root"]
            except cdp.BrowserError:
                continue
            names = set()

            def walk(node):
                if node.get("nodeType") == 1:
                    names.add(node["localName"])
                for child in node.get("children", []):
                    walk(child)

            walk(root)
            return names
        return None

    def problems(self):
        found = []
        for session in self.sessions:
            found += self.browser.problems(session)
        return found

    def requests(self):
        """Answers the URL of every request the page and its targets made."""
        return [m["params"]["request"]["url"] for m in self.browser.messages
                if m.get("method") == "Network.requestWillBeSent" and
                m.get("sessionId") in self.sessions]


def expected_outputs(pcgdump, work, name, other_name=None, selection=()):
    """Answers what the native tool prints for a file in the folder work: per view, its status,
    output and messages, and for the comparison with other_name, the same."""
    path = "./-" if name == "-" else name
    expected = {}
    for view, option, _ in VIEWS:
        expected[view] = run_native(pcgdump, option + list(selection) + ["--", path], work)
    if other_name is not None:
        old, new = (("old/" + name, "new/" + other_name) if name == other_name
                    else (path, other_name))
        expected["diff"] = run_native(pcgdump, ["--diff"] + list(selection) + ["--", old, new],
                                      work)
    return expected


def check_outputs(checks, page, what, name, expected, stem_of_other=None):
    """Saves every view of the page and checks each against the native tool's output, and the
    state line and the messages against its status and standard error."""
    stem = re.sub(r"\.pcg$", "", name, flags=re.I)
    for view, _, extension in VIEWS + (("diff", None, ".diff"),):
        if view not in expected:
            continue
        status, out, err = expected[view]
        index = ["page", "report", "json", "diff"].index(view)
        page.open_view(view)
        facts = page.facts()
        if out == b"":
            checks.equal(facts["saves"][index], None, "%s: nothing to save of the %s" % (what, view))
            continue
        saved_name = stem + ("-" + stem_of_other if view == "diff" else "") + extension
        got_name, data = page.save(view)
        if data is None:
            checks.check(False, "%s: the %s's save link saves a file" % (what, view))
            continue
        checks.check(data == out, "%s: the saved %s is the native tool's, byte for byte"
                     % (what, view), "%d bytes saved, %d expected" % (len(data), len(out)))
        checks.equal(facts["saves"][index], saved_name, "%s: the %s's file name" % (what, view))
        checks.check(facts["commands"][index].endswith("status %d" % status),
                     "%s: the %s's status" % (what, view), facts["commands"][index])
    facts = page.facts()
    status, _, err = expected["report"]
    said = "Exit status %d: %s." % (status, DUMP_WORDS.get(status, ""))
    checks.check(said in facts["state"], "%s: the page says the status in words" % what,
                 facts["state"])
    messages = err.decode("utf-8", "replace")
    if "diff" in expected:
        diff_status, _, diff_err = expected["diff"]
        said = "exit status %d, %s." % (diff_status, DIFF_WORDS[diff_status])
        checks.check(said in facts["state"], "%s: the page says the comparison's status" % what,
                     facts["state"])
        messages += diff_err.decode("utf-8", "replace")
    checks.equal(facts["messages"], messages, "%s: the page shows the tool's messages" % what)
    return page.facts()  # with every view shown


def hostile_file(folder):
    """Writes a file whose name and program names are markup, and answers its path."""
    path = os.path.join(folder, "<script>alert(1)<\\script>\"'><img src=x onerror=alert(2)>.pcg")
    names = b"".join(name_record(n) for n in HOSTILE_NAMES)
    programs = program_record(b"<img src=x", SINGLE) + program_record(b"</script>", DOUBLE)
    with open(path, "wb") as out:
        out.write(pcg_file(names, DRUM_ENTRY + bytes(22), programs))
    return path


class Server:
    """python3 -m http.server over the site's folder, on 127.0.0.1 and a port of its choice;
    stop() ends it."""

    def __init__(self, site):
        self.process = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1",
             "--directory", site], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            stdin=subprocess.DEVNULL, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"port (\d+)", line)
        if not match:
            self.stop()
            raise RuntimeError("the server did not say its port: %r" % line)
        self.url = "http://127.0.0.1:%s/" % match.group(1)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)
        self.process.stdout.close()


# Names with the bytes a terminal acts on, and each as every view shows it: its control bytes,
# those of ASCII and of Latin-1's 0x80 to 0x9F alike, as "?", as the report shows them on a
# terminal; 0xA0 and 0xFF as Latin-1's characters.
CONTROL_NAMES = [
    (b"Split\nName", "Split?Name"),
    (b"\x1b[31mRed\x07", "?[31mRed?"),
    (b"\x7f\x80\x9f\x9b\xa0\xff", "????\u00a0\u00ff"),
]

# The place of a link of the frame's page, for a tap: the grid's cell of D12.
FRAME_LINK = r"""
(() => {
  const a = document.querySelector('a[href$="#program-1"]');
  const r = a.getBoundingClientRect();
  return {x: r.left + r.width / 2, y: r.top + r.height / 2, href: a.getAttribute('href')};
})()
"""


def check_behaviour(checks, page, how, pcgdump, files):
    """The page's links move within its frame, the tabs answer the keyboard, the file fields
    name the files shown, a file without a report shows no empty frame and no choice of
    programs, two identical files say so, control bytes show as "?" in every view, and a view
    too large to show is cut, says so, and is made whole to be saved."""
    # A link of the tool's page moves within the frame, which still shows the page.
    before = page.round()
    page.evaluate("document.getElementById('demo').click()", gesture=True)
    page.settled(before)
    page.open_view("page")
    link = page.in_frame(FRAME_LINK)
    frame = page.evaluate("(() => { const r = document.getElementById('page-frame')"
                          ".getBoundingClientRect(); return [r.left, r.top]; })()")
    page.browser.send("Input.synthesizeTapGesture", {"x": frame[0] + link["x"],
                                                     "y": frame[1] + link["y"],
                                                     "gestureSourceType": "mouse"},
                      session=page.session)
    page.wait(lambda: page.in_frame("location.hash") == "#program-1", timeout=30)
    moved = page.in_frame("[location.href, scrollY > 0, document.getElementById('program-1') "
                          "!== null]")
    checks.equal(moved, ["about:srcdoc#program-1", True, True],
                 how + ": a link of the page in the frame moves within the frame")

    # The tabs by keyboard: the open one in the Tab order, the arrow keys and Home and End to
    # the others, which open as they are reached.
    page.evaluate("document.getElementById('tab-page').focus()")
    reached = []
    for key, code in (("ArrowRight", 39), ("ArrowRight", 39), ("ArrowRight", 39),
                      ("ArrowLeft", 37), ("End", 35), ("Home", 36)):
        page.key(key, code)
        reached.append(page.evaluate(
            "[document.activeElement.id, document.querySelector('[aria-selected=\"true\"]').id,"
            " Array.from(document.querySelectorAll('[role=tab]:not([hidden])'), t => t.tabIndex)"
            ".join(' ')]"))
    checks.equal(reached, [["tab-report", "tab-report", "-1 0 -1"],
                           ["tab-json", "tab-json", "-1 -1 0"],
                           ["tab-page", "tab-page", "0 -1 -1"],
                           ["tab-json", "tab-json", "-1 -1 0"],
                           ["tab-json", "tab-json", "-1 -1 0"],
                           ["tab-page", "tab-page", "0 -1 -1"]],
                 how + ": the arrow keys, Home and End move between the tabs and open each")
    page.settled(page.round() - 1)

    # The demo, taken by its button, empties the file field and names itself beside it.
    checks.equal(page.evaluate("[document.getElementById('file').files.length, "
                               "document.getElementById('file-taken').textContent]"),
                 [0, "Taken: demo.pcg, the page's own demo"],
                 how + ": the file field names the demo once it is shown")

    # A file that is no PCG file, and an empty one: no frame, no programs to choose.
    with open(os.path.join(files, "empty.pcg"), "wb"):
        pass
    for name in ("dummy-0.pcg", "empty.pcg"):
        page.choose("file", os.path.join(files, name))
        page.open_view("page")
        checks.equal(page.evaluate("[document.getElementById('page-frame').hidden, "
                                   "document.getElementById('choose').hidden]"), [True, True],
                     "%s, %s: no empty frame, no programs to show" % (how, name))

    # Two files of the same bytes say so in the comparison's view.
    page.choose("file", os.path.join(files, "demo.pcg"))
    page.choose("other", os.path.join(files, "demo.pcg"))
    page.open_view("diff")
    checks.equal(page.evaluate("document.getElementById('diff').textContent"),
                 "The two files hold the same bytes: there is no difference to show.",
                 how + ": two identical files say so")
    before = page.round()
    page.click("#forget-other")
    page.settled(before)

    # Control bytes in the names: "?" in the report's view, the list of programs and the frame.
    names = b"".join(name_record(n) for n, _ in CONTROL_NAMES)
    records = b"".join(program_record(n, {}) for n, _ in CONTROL_NAMES)
    path = os.path.join(files, "controls.pcg")
    with open(path, "wb") as out:
        out.write(pcg_file(names, b"", records))
    page.choose("file", path)
    page.open_view("report")
    report = page.evaluate("document.getElementById('report').textContent")
    shown = [n for _, n in CONTROL_NAMES]
    checks.check(all(n in report for n in shown) and "Split\nName" not in report and
                 not re.search("[\u0080-\u009f\u20ac]", report),
                 how + ": the report's view shows control bytes as '?'", report[:400])
    page.click("#choose summary")
    page.wait(lambda: page.evaluate(LISTED) == 3)
    checks.equal(page.facts()["programs"], ["D%d %s" % (11 + i, n) for i, n in enumerate(shown)],
                 how + ": the list of programs shows control bytes as '?'")
    page.click("#choose summary")
    page.open_view("page")
    checks.equal(page.in_frame("Array.from(document.querySelectorAll('.grid .name'), "
                               "n => n.textContent)"), shown,
                 how + ": the frame's page shows control bytes as '?'")

    # A view too large to show at ease: the report of a 1.44 MB file, cut at 1 MB and saying
    # so, saved whole when asked.
    generate = os.path.join(os.path.dirname(pcgdump), "pcg_generate")
    large = os.path.join(files, "large.pcg")
    subprocess.run([generate, "--size", "1474490", large], check=True, timeout=60)
    page.choose("file", large)
    page.open_view("report")
    _, out, _ = run_native(pcgdump, ["--", "large.pcg"], files)
    cut = page.evaluate("[document.getElementById('part-report').hidden, "
                        "document.getElementById('part-text-report').textContent, "
                        "document.getElementById('save-report').hidden, "
                        "document.getElementById('report').textContent.length]")
    checks.check(cut[0] is False and cut[1].startswith("Cut: the view shows the first 1.0 MiB of ")
                 and cut[2] is True and cut[3] <= 2**20,
                 how + ": a report of more than 1 MB shows its first MB and says it is cut", cut)
    page.click("#whole-report")
    page.wait(lambda: page.evaluate("!document.getElementById('save-report').hidden"))
    saved_name, data = page.save("report")
    checks.check(saved_name == "large.txt" and data == out,
                 how + ": the whole report, made when asked, is the native tool's",
                 "%r, %s bytes saved, %d expected" % (saved_name, None if data is None
                                                        else len(data), len(out)))
    page.choose("file", os.path.join(files, "demo.pcg"))


def check_site(checks, browser, url, how, pcgdump, demo, regression, work, screenshot):
    """Runs every check on the site opened at url."""
    downloads = tempfile.mkdtemp(prefix="downloads-", dir=work)
    page = SitePage(browser, url + "index.html", downloads)
    facts = page.facts()
    checks.equal(facts["title"], "pcgdump", how + ": the page's title")
    checks.equal(facts["csp"], SITE_POLICY, how + ": the page's Content-Security-Policy")
    checks.check("Nothing is uploaded." in facts["privacy"] and "never leaves this computer"
                 in facts["privacy"], how + ": the page says that nothing is uploaded",
                 facts["privacy"])
    checks.equal(facts["version"], "pcgdump %s, compiled to WebAssembly, running in this page."
                 % run_native(pcgdump, ["--version"], work)[1].decode().split()[1],
                 how + ": the tool's own version, from the module")

    # The demo, alone, then with a choice of programs, then compared with itself.
    files = os.path.join(work, "files")
    shutil.copy(demo, os.path.join(files, "demo.pcg"))
    with open(os.path.join(files, "dummy-0.pcg"), "wb") as f:
        f.write(b"not a PCG file")
    page.choose("file", os.path.join(files, "demo.pcg"))
    facts = check_outputs(checks, page, how + ", the demo", "demo.pcg",
                          expected_outputs(pcgdump, files, "demo.pcg"))
    checks.equal(facts["diffTab"], False, how + ": no comparison without a second file")
    if screenshot:
        page.click("#tab-page")
        page.evaluate("window.scrollTo(0, 0)")
        time.sleep(0.5)  # the frame's page lays itself out in its own process
        page.browser.screenshot(page.session, screenshot)
        print("screenshot of the page with the demo: " + screenshot)

    # Where the tool turns a JSON document back into a file, the page does too: the demo's
    # document gives the demo's bytes.
    reverts = b"--revert" in run_native(pcgdump, ["--help"], work)[1]
    checks.equal(facts["revert"], reverts, how + ": the page turns documents back into files "
                 "where the tool does")
    if reverts:
        document = os.path.join(files, "demo.json")
        with open(document, "wb") as f:
            f.write(run_native(pcgdump, ["--json", "--", "demo.pcg"], files)[1])
        page.browser.send("DOM.setFileInputFiles", {"files": [document],
                                                    "nodeId": page.node("#document")},
                          session=page.session)
        page.wait(lambda: page.evaluate("!document.getElementById('save-revert').hidden"))
        with open(demo, "rb") as f:
            checks.equal(page.save("revert"), ("demo.pcg", f.read()),
                         how + ": the demo's JSON document back into the demo's bytes")

    # The demo that the page carries, for a user with no file at hand, is the demo file.
    page.choose("file", os.path.join(files, "dummy-0.pcg"))
    before = page.round()
    page.evaluate("document.getElementById('demo').click()", gesture=True)
    page.settled(before)
    check_outputs(checks, page, how + ", the page's own demo", "demo.pcg",
                  expected_outputs(pcgdump, files, "demo.pcg"))
    check_behaviour(checks, page, how, pcgdump, files)

    # The programs to choose from are listed once the choice is opened.
    page.click("#choose summary")
    page.wait(lambda: page.evaluate(LISTED) == 66)
    checks.equal(page.facts()["programs"][:3], ["D11 A.Piano 1", "D12 A.Piano 2", "D13 E.Piano 1"],
                 how + ": the programs to choose from, each number and name two words")
    before = page.round()
    page.click("#program-list input[value='D12']")
    page.settled(before)
    before = page.round()
    page.click("#program-list input[value='D23']")
    page.settled(before)
    chosen = ["--program", "D12", "--program", "D23"]
    facts = check_outputs(checks, page, how + ", D12 and D23 of the demo", "demo.pcg",
                          expected_outputs(pcgdump, files, "demo.pcg", selection=chosen))
    checks.equal(facts["commands"][1], "pcgdump --program D12 --program D23 -- demo.pcg  \u2192  "
                 "status 0", how + ": the report's command line, as typed")
    before = page.round()
    page.click("#all-programs")
    page.settled(before)

    for folder in ("old", "new"):
        os.makedirs(os.path.join(files, folder), exist_ok=True)
        shutil.copy(demo, os.path.join(files, folder, "demo.pcg"))
    page.choose("other", os.path.join(files, "demo.pcg"))
    facts = check_outputs(checks, page, how + ", the demo against itself", "demo.pcg",
                          expected_outputs(pcgdump, files, "demo.pcg", "demo.pcg"), "demo")
    checks.equal(facts["commands"][3], "pcgdump --diff -- old/demo.pcg new/demo.pcg  \u2192  "
                 "status 0", how + ": two files of one name are compared from two folders")

    # Every file of the regression corpus, compared with the demo.
    for name in sorted(os.listdir(regression)):
        shutil.copy(os.path.join(regression, name), os.path.join(files, name))
        page.choose("file", os.path.join(files, name))
        check_outputs(checks, page, "%s, %s" % (how, name), name,
                      expected_outputs(pcgdump, files, name, "demo.pcg"), "demo")

    # What a file that is not a PCG file and a file cut short show, in the tool's words.
    page.choose("file", os.path.join(files, "magic-lower-case.pcg"))
    facts = page.facts()
    checks.check("magic-lower-case.pcg: %s bytes. Exit status 1: no report: the file cannot be "
                 "read, or it is not a PCG file." % format(os.path.getsize(os.path.join(
                     files, "magic-lower-case.pcg")), ",") in facts["state"],
                 how + ": a file that is not a PCG file says so", facts["state"])
    checks.equal(facts["messages"].split("\n")[0], "magic-lower-case.pcg is not a KORG pcg file",
                 how + ": the tool's message for a file that is not a PCG file")
    page.choose("file", os.path.join(files, "programs-file-ends-inside-record.pcg"))
    checks.check("Exit status 3: the report was printed, but a listing it shows ended early"
                 in page.facts()["state"], how + ": a file cut short says so")

    # A hostile file, alone and then compared with itself, dropped on the page: its name and
    # its program names are text wherever they show.
    hostile = hostile_file(files)
    hostile_name = os.path.basename(hostile)
    before = page.round()
    page.click("#forget-other")
    page.settled(before)
    page.drop([hostile])
    facts = check_outputs(checks, page, how + ", a hostile file", hostile_name,
                          expected_outputs(pcgdump, files, hostile_name))
    page.wait(lambda: page.evaluate(LISTED) == 2)
    facts = page.facts()
    checks.check(facts["state"].startswith(hostile_name + ": "),
                 how + ": the hostile name shows as text in the state line", facts["state"])
    checks.equal(facts["programs"], ["D11 <img src=x", "D12 </script>"],
                 how + ": the hostile program names show as text in the list of programs")
    checks.check("KORG PCG file " + hostile_name in facts["report"] and "<img src=x" in
                 facts["report"], how + ": the hostile names show as text in the report")
    checks.check(set(facts["tags"]) <= SITE_ELEMENTS, how + ": no element but the page's own",
                 sorted(set(facts["tags"]) - SITE_ELEMENTS))
    checks.equal(facts["title"], "pcgdump", how + ": nothing ran that changed the title")
    frame = page.frame_elements()
    checks.check(frame is not None and "article" in frame and frame <= PAGE_ELEMENTS,
                 how + ": the frame holds the tool's page and no element of the file's making",
                 sorted(frame - PAGE_ELEMENTS) if frame else "no frame")
    os.makedirs(os.path.join(files, "old"), exist_ok=True)
    os.makedirs(os.path.join(files, "new"), exist_ok=True)
    shutil.copy(hostile, os.path.join(files, "old", hostile_name))
    shutil.copy(hostile, os.path.join(files, "new", hostile_name))
    # Both files are taken, and the file fields name them.
    page.drop([hostile, hostile])
    check_outputs(checks, page, how + ", two hostile files dropped together", hostile_name,
                  expected_outputs(pcgdump, files, hostile_name, hostile_name),
                  re.sub(r"\.pcg$", "", hostile_name))
    checks.equal(page.evaluate("[document.getElementById('file').files[0].name, "
                               "document.getElementById('file-taken').textContent, "
                               "document.getElementById('other').files.length, "
                               "document.getElementById('other-taken').textContent === 'Taken: ' +"
                               " document.getElementById('other').files[0].name]"),
                 [hostile_name, "Taken: " + hostile_name, 1, True],
                 how + ": the file fields name the dropped files")

    checks.equal(page.problems(), [], how + ": nothing on the console, no exception, no dialog")
    origin = url.rstrip("/") + "/"
    others = [u for u in page.requests()
              if not (u.startswith("blob:") or u in [origin + f for f in SITE_FILES])]
    checks.equal(others, [], how + ": no request beyond the folder's own files")
    # A script that an escaping fault let into the page could not run: the policy stops it.
    checks.equal(page.evaluate(CSP_PROBE), False,
                 how + ": the page's policy stops an inline script and an event handler")


def main():
    if len(sys.argv) != 6:
        print(__doc__)
        return 2
    site, pcgdump, demo, regression, screenshot = sys.argv[1:]
    pcgdump = os.path.abspath(pcgdump)
    chromium = cdp.find_chromium()
    if chromium is None:
        print("SKIPPED: chromium is not installed (.ci/install-deps installs it)")
        return 77
    for name in SITE_FILES:
        if not os.path.isfile(os.path.join(site, name)):
            print("FAILED: the site has no %s (make web builds it)" % name)
            return 1
    checks = Checks()
    size = sum(os.path.getsize(os.path.join(site, name)) for name in os.listdir(site))
    checks.check(size < 1.5 * 2**20, "the folder is under 1.5 MB", "%d bytes" % size)
    with tempfile.TemporaryDirectory(prefix="pcgdump-web-") as work:
        os.mkdir(os.path.join(work, "files"))
        server = Server(site)
        browser = cdp.Browser(chromium, timeout=120)
        try:
            file_url = "file://" + urllib.parse.quote(os.path.abspath(site)) + "/"
            check_site(checks, browser, file_url, "from disk", pcgdump, demo, regression, work,
                       screenshot)
            check_site(checks, browser, server.url, "from a server", pcgdump, demo, regression,
                       work, None)
        finally:
            browser.close()
            server.stop()
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
