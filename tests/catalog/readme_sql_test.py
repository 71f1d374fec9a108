#!/usr/bin/env python3
"""The README's questions of a catalogue, run as they stand there: its section on --catalog
holds fenced sh blocks, the first making a tree of generated files and its catalogue, each
other one a sqlite3 command whose answer, typed by hand, is the plain block right after it.

    readme_sql_test.py PCGDUMP PCG_GENERATE SOURCE_DIR

Exits 77 (skipped) where the sqlite3 shell is missing or pcgdump has no catalogue.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from catalog_support import need_tools  # noqa: E402

pcgdump, pcg_generate, source_dir = sys.argv[1:4]
need_tools(pcgdump)

with open(os.path.join(source_dir, "README.md"), encoding="utf-8") as f:
    readme = f.read()
start = readme.index("## A whole collection: `pcgdump --catalog`")
section = readme[start:readme.index("\n## ", start + 1)]
# Each fenced block: its language and its text; a plain block answers the sh block before it.
blocks = re.findall(r"^```(\w*)\n(.*?)^```$", section, flags=re.M | re.S)
steps = []
for at, (language, text) in enumerate(blocks):
    if language != "sh":
        continue
    following = blocks[at + 1] if at + 1 < len(blocks) else None
    steps.append((text, following[1] if following and following[0] == "" else None))

failures = []
if len(steps) < 2 or steps[0][1] is not None or any(want is None for _, want in steps[1:]):
    failures.append(f"the section holds {len(steps)} sh blocks, not a set-up and questions each "
                    "with its answer")
with tempfile.TemporaryDirectory() as work:
    # pcgdump as installed, on the PATH; the generator where the build leaves it, which the
    # README calls it by: build/pcg_generate.
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    os.symlink(os.path.abspath(pcgdump), os.path.join(bin_dir, os.path.basename(pcgdump)))
    os.makedirs(os.path.join(work, "build"))
    os.symlink(os.path.abspath(pcg_generate), os.path.join(work, "build", "pcg_generate"))
    env = dict(os.environ, PATH=f"{bin_dir}:{os.environ['PATH']}")
    for command, want in steps:
        done = subprocess.run(["bash", "-e", "-c", command], cwd=work, env=env,
                              capture_output=True, check=False)
        if want is None:
            # The set-up ends in the catalogue run, 3 for the cut file and the text file.
            if done.returncode != 3:
                failures.append(f"the set-up answers {done.returncode}: {done.stderr!r}")
            continue
        got = done.stdout.decode("utf-8", errors="replace")
        if done.returncode != 0 or got != want:
            failures.append(f"{command.strip()}\n  prints:\n{got}  status {done.returncode} "
                            f"{done.stderr!r}\n  the README says:\n{want}")
for failure in failures:
    print(f"FAILED: {failure}")
if failures:
    sys.exit(1)
print(f"the README's {len(steps) - 1} questions of a catalogue answer as it says")
