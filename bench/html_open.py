#!/usr/bin/env python3
"""The page's part of `make bench`: what `pcgdump --html` weighs against the file, and how long
headless Chromium takes to open it from disk, from the request to the load event, for the demo
and for a 1.44 MB file, the median of ROUNDS openings each, in a fresh page every time.

Prints one line of figures, in bytes and milliseconds:
    demo FILE_BYTES PAGE_BYTES OPEN_MS floppy FILE_BYTES PAGE_BYTES OPEN_MS
or, where chromium is not installed, the one word SKIPPED.

    html_open.py PCGDUMP DEMO FLOPPY WORK_DIR [ROUNDS]"""

import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "page"))
import cdp  # noqa: E402


def main():
    if len(sys.argv) not in (5, 6):
        print(__doc__)
        return 2
    pcgdump, demo, floppy, work = sys.argv[1:5]
    rounds = int(sys.argv[5]) if len(sys.argv) == 6 else 5
    chromium = cdp.find_chromium()
    if chromium is None:
        print("SKIPPED")
        return 0
    figures = []
    browser = cdp.Browser(chromium, timeout=300)
    try:
        for what, path in (("demo", demo), ("floppy", floppy)):
            page = os.path.join(work, what + ".html")
            with open(page, "wb") as out:
                subprocess.run([pcgdump, "--html", path], stdout=out, check=True, timeout=300)
            times = []
            for _ in range(rounds):
                session = browser.open_page()
                started = time.monotonic()
                browser.load(session, page)
                times.append((time.monotonic() - started) * 1000)
                browser.send("Target.closeTarget", {"targetId": browser.send(
                    "Target.getTargetInfo", session=session)["targetInfo"]["targetId"]})
            figures += [what, os.path.getsize(path), os.path.getsize(page),
                        "%.0f" % statistics.median(times)]
            os.remove(page)
    finally:
        browser.close()
    print(" ".join(str(f) for f in figures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
