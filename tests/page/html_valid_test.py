#!/usr/bin/env python3
"""The page is valid HTML5 on the demo and on every damaged file of the fuzzers' regression
corpus: an HTML checker (Debian's tidy) finds neither error nor warning in it. Each page has
the report's exit status and says which sections ended early, and no other; a file with no
report has no page either, and the same message.

    html_valid_test.py PCGDUMP FILE_OR_FOLDER...

Exits 77 when tidy is not installed (.ci/install-deps installs it)."""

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


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    if shutil.which("tidy") is None:
        print("SKIPPED: tidy is not installed (.ci/install-deps installs it)")
        return 77
    pcgdump = sys.argv[1]
    files = []
    for path in sys.argv[2:]:
        if os.path.isdir(path):
            files += sorted(os.path.join(path, name) for name in os.listdir(path))
        else:
            files.append(path)

    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="pcgdump-valid-") as work:
        page_path = os.path.join(work, "page.html")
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
                with open(page_path, "wb") as out:
                    out.write(page.stdout)
                tidy = subprocess.run(["tidy", "-q", "-e", page_path], capture_output=True,
                                      timeout=60)
                if tidy.returncode != 0 or tidy.stderr or tidy.stdout:
                    problems.append("tidy: " + (tidy.stderr or tidy.stdout).decode(errors="replace"))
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
            if problems:
                failed += 1
                print("FAILED: %s\n  %s" % (name, "\n  ".join(problems)))
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
