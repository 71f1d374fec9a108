#!/usr/bin/env python3
"""The page is valid HTML5 on the demo, on every damaged file of the fuzzers' regression corpus
and on generated files of 70 and 80 program records, whose drum programs carry the labels Dr<
and Dr>: a checker finds neither error nor warning in it, either an HTML checker (Debian's tidy)
or a strict HTML5 parser (html5lib, which fails on the first parse error). Each page has the
report's exit status and says which sections ended early, and no other; a file with no report
has no page either, and the same message.

    html_valid_test.py tidy|html5lib PCGDUMP PCG_GENERATE FILE_OR_FOLDER...

Exits 77 when the checker is not installed (.ci/install-deps installs both)."""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

# The sections as the header's directory places them: the anchor of the note that says where
# each ended, the record size, and how many records its listing reads at most.
SECTIONS = (("names-end", 24, 10, 64), ("drums-end", 40, 22, 2**31), ("programs-end", 56, 164, 2**31))


def truncated(a, b):
    """Answers a / b truncated toward zero, as the tool's signed division does."""
    q = abs(a) // b
    return q if a >= 0 else -q


def expected_ends(data):
    """Answers the anchors of the sections whose listings cannot read every record they mean
    to: none, or all of them inside the file."""
    ends = set()
    for anchor, entry, size, limit in SECTIONS:
        offset, length = struct.unpack_from("<ii", data, entry)
        count = min(truncated(length, size), limit)
        if count > 0 and (offset < 0 or offset + count * size > len(data)):
            ends.add(anchor)
    return ends


# The generated files: their name, the counts of names, drum entries and program records, and
# what their pages must hold: the labels of records 69 and 71 to 79, escaped.
GENERATED = (("programs-70.pcg", 64, 120, 70, ['<span class="num">Dr&lt;</span>']),
             ("programs-80.pcg", 64, 120, 80, ['<span class="num">Dr&lt;</span>',
                                               '<span class="num">Dr&gt;</span>']))


def html5lib_parser():
    """Answers a strict HTML5 parser, or None where html5lib is missing. Debian's package installs
    it for the system's own interpreter, which another python3 on the PATH may not search."""
    try:
        import html5lib
    except ImportError:
        sys.path.append("/usr/lib/python3/dist-packages")
        try:
            import html5lib
        except ImportError:
            return None
    return html5lib.HTMLParser(strict=True)


def tidy_problem(page, work):
    """Answers what tidy says of a page, or None for nothing."""
    page_path = os.path.join(work, "page.html")
    with open(page_path, "wb") as out:
        out.write(page)
    tidy = subprocess.run(["tidy", "-q", "-e", page_path], capture_output=True, timeout=60)
    if tidy.returncode != 0 or tidy.stderr or tidy.stdout:
        return "tidy: " + (tidy.stderr or tidy.stdout).decode(errors="replace")
    return None


def html5lib_problem(parser, page):
    """Answers the first parse error of a page with its line and column, or None for none."""
    try:
        parser.parse(page)
    except Exception:  # noqa: BLE001 - html5lib's ParseError, raised for every kind of error
        (line, column), code, details = parser.errors[0]
        return "html5lib: line %d column %d: %s%s" % (line, column, code,
                                                       " %s" % details if details else "")
    return None


def main():
    if len(sys.argv) < 5 or sys.argv[1] not in ("tidy", "html5lib"):
        print(__doc__)
        return 2
    checker, pcgdump, pcg_generate = sys.argv[1:4]
    parser = None
    if checker == "tidy" and shutil.which("tidy") is None:
        print("SKIPPED: tidy is not installed (.ci/install-deps installs it)")
        return 77
    if checker == "html5lib":
        parser = html5lib_parser()
        if parser is None:
            print("SKIPPED: python3's html5lib is not installed (Debian: python3-html5lib; "
                  ".ci/install-deps installs it)")
            return 77
    files = []
    for path in sys.argv[4:]:
        if os.path.isdir(path):
            files += sorted(os.path.join(path, name) for name in os.listdir(path))
        else:
            files.append(path)

    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="pcgdump-valid-") as work:
        must_hold = {}
        for name, names, drums, programs, pieces in GENERATED:
            path = os.path.join(work, name)
            subprocess.run([pcg_generate, "--counts", str(names), str(drums), str(programs), path],
                           check=True, capture_output=True, timeout=60)
            files.append(path)
            must_hold[path] = pieces
        for path in files:
            name = os.path.basename(path)
            report = subprocess.run([pcgdump, path], capture_output=True, timeout=60)
            page = subprocess.run([pcgdump, "--html", path], capture_output=True, timeout=60)
            problems = []
            if page.returncode != report.returncode:
                problems.append("status %d, the report's %d" % (page.returncode, report.returncode))
            if report.returncode == 1:
                if page.stdout or page.stderr != report.stderr:
                    problems.append("a file with no report must have no page and its message")
            else:
                said = (tidy_problem(page.stdout, work) if checker == "tidy"
                        else html5lib_problem(parser, page.stdout))
                if said is not None:
                    problems.append(said)
                text = page.stdout.decode("utf-8")
                with open(path, "rb") as f:
                    data = f.read()
                ends = set(re.findall(r'<p class="ended" id="([a-z]+-end)">', text))
                if ends != expected_ends(data):
                    problems.append("ends noted %s, expected %s" % (sorted(ends),
                                                                    sorted(expected_ends(data))))
                status = "Exit status %d: " % report.returncode
                if status not in text:
                    problems.append("the head does not say " + status)
                for anchor in ends:
                    if '<a href="#%s">' % anchor not in text:
                        problems.append("the head does not link to " + anchor)
                for piece in must_hold.get(path, []):
                    if piece not in text:
                        problems.append("the page does not hold " + piece)
            if problems:
                failed += 1
                print("FAILED: %s\n  %s" % (name, "\n  ".join(problems)))
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
