#!/usr/bin/env python3
"""The web page's part of `make bench`: the report of a file made in the page, in headless
Chromium, and the folder's size. The page is opened from disk and handed the file through its
file input, RUNS times; each time it makes the report and the view whose tab is open (the page),
and says how long the report took: from the request to the report's bytes in the page's hands
(a fresh instance of the module, the file written into its memory, main run, the output handed
back), of that the run in the worker, and of that main alone. The first time is the module's first run, before the
browser has compiled its hot code fully. Meanwhile the script asks the page, every few
milliseconds, to answer, and keeps the longest wait: the page stays responsive while the tool
works in its worker.

Prints one line of figures, in milliseconds and bytes:
    first FIRST_MS later MEDIAN_MS run MEDIAN_MS main MEDIAN_MS wait LONGEST_MS size BYTES gzip BYTES

    web_page.py SITE_DIR FILE [RUNS]"""

import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "page"))
import cdp  # noqa: E402
from web_page_test import SITE_FILES, SitePage  # noqa: E402


def folder_sizes(site):
    """Answers the bytes of the folder's files, and the bytes of each gzipped, added up."""
    size = packed = 0
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        size += len(data)
        packed += len(gzip.compress(data, 9, mtime=0))
    return size, packed


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    site, path = sys.argv[1], os.path.abspath(sys.argv[2])
    runs = int(sys.argv[3]) if len(sys.argv) == 4 else 6
    chromium = cdp.find_chromium()
    if chromium is None:
        sys.exit("web_page.py: chromium is not installed (.ci/install-deps installs it)")
    for name in SITE_FILES:
        if not os.path.isfile(os.path.join(site, name)):
            sys.exit("web_page.py: the site has no %s (make web builds it)" % name)
    work = tempfile.mkdtemp(prefix="pcgdump-bench-web-")
    browser = cdp.Browser(chromium, timeout=300)
    try:
        url = "file://" + urllib.parse.quote(os.path.abspath(site)) + "/index.html"
        page = SitePage(browser, url, work)
        times, run_times, main_times, longest = [], [], [], 0.0
        for run in range(runs):
            # A copy of its own each time: a file input takes the same file again silently.
            copy = os.path.join(work, "%d-%s" % (run, os.path.basename(path)))
            shutil.copyfile(path, copy)
            before = page.round()
            browser.send("DOM.setFileInputFiles", {"files": [copy], "nodeId": page.node("#file")},
                         session=page.session)
            deadline = time.monotonic() + 300
            while time.monotonic() < deadline:
                asked = time.monotonic()
                done = page.evaluate("document.body.dataset.busy === 'false' && "
                                     "Number(document.body.dataset.round) > %d" % before)
                longest = max(longest, time.monotonic() - asked)
                if done:
                    break
                time.sleep(0.005)
            else:
                sys.exit("web_page.py: the page did not finish in 300 s")
            times.append(float(page.evaluate("document.body.dataset.reportMs")))
            run_times.append(float(page.evaluate("document.body.dataset.reportRunMs")))
            main_times.append(float(page.evaluate("document.body.dataset.reportMainMs")))
        problems = page.problems()
        if problems:
            sys.exit("web_page.py: the page reported %s" % problems)
    finally:
        browser.close()
        shutil.rmtree(work, ignore_errors=True)
    size, packed = folder_sizes(site)
    print("first %.1f later %.1f run %.1f main %.1f wait %.0f size %d gzip %d" % (
        times[0], statistics.median(times[1:]), statistics.median(run_times[1:]),
        statistics.median(main_times[1:]), longest * 1000, size, packed))


if __name__ == "__main__":
    main()
