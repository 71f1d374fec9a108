#!/usr/bin/env python3
"""--program by a program's name: matched whole, in any case, blanks at its end aside, in the
report, the JSON document, the page and the comparison, each checked against the same form with
the program's label; a name that several programs share chooses them all; a name no program has
is named on standard error, with the status of a label not in the file.

    program_by_name_test.py PCGDUMP SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile

pcgdump, source_dir = sys.argv[1:3]
# A Windows build ends its report's and messages' lines in CR LF and gets its arguments in the ANSI code page,
# not UTF-8, so that a name of Latin-1 characters cannot be given it as this test gives it.
on_windows = os.environ.get("PCGDUMP_TARGET") == "windows"
failures = []
work = tempfile.mkdtemp(prefix="pcgdump-by-name-")


def fail(what, message):
    failures.append(f"{what}: {message}")


def run(*args):
    result = subprocess.run([pcgdump] + list(args), capture_output=True, cwd=work)
    if on_windows:
        result.stderr = result.stderr.replace(b"\r\n", b"\n")
    return result


def same_as(what, by_name, by_label, status=0):
    """The run with names against the run with labels: the same output and status."""
    a, b = run(*by_name), run(*by_label)
    if a.stdout != b.stdout or a.returncode != status or b.returncode != status or a.stderr:
        fail(what, f"status {a.returncode} and {b.returncode}, said {a.stderr!r}, "
             f"{'the same' if a.stdout == b.stdout else 'different'} output")


def main():
    shutil.copy(os.path.join(source_dir, "examples", "demo.pcg"), os.path.join(work, "a.pcg"))
    # D11 and D12 share a name, in two cases; D13's is of Latin-1 characters, D14's ends in blanks.
    latin1 = [] if on_windows else ["--set", "D13.name=Caf\u00e9"]
    made = run("--set", "D11.name=Twin", "--set", "D12.name=tWIN", *latin1,
               "--set", "D14.name=Pad  ", "-o", "b.pcg", "a.pcg")
    if made.returncode != 0:
        fail("the fixture", made.stderr.decode("utf-8", "replace"))
        return
    same_as("the report, by a name in another case", ["--program", "pipeorgan", "a.pcg"],
            ["--program", "D23", "a.pcg"])
    same_as("blanks at the end of the name given", ["--program", "PipeOrgan  ", "a.pcg"],
            ["--program", "D23", "a.pcg"])
    same_as("the JSON document", ["--json", "--program", "PIPEORGAN", "a.pcg"],
            ["--json", "--program", "D23", "a.pcg"])
    same_as("the page", ["--html", "--program", "pipeOrgan", "a.pcg"],
            ["--html", "--program", "D23", "a.pcg"])
    same_as("a name two programs share", ["--program", "TWIN", "b.pcg"],
            ["--program", "D11", "--program", "D12", "b.pcg"])
    same_as("a name and a label together", ["--names", "--program", "twin", "--program", "D23",
                                            "b.pcg"],
            ["--names", "--program", "D11", "--program", "D12", "--program", "D23", "b.pcg"])
    if on_windows:
        print("SKIPPED a name of Latin-1 characters: the arguments come in the ANSI code page")
    else:
        same_as("a name of Latin-1 characters, in another case",
                ["--program", "CAF\u00c9", "b.pcg"], ["--program", "D13", "b.pcg"])
    same_as("a record's name with blanks at its end", ["--program", "pad", "b.pcg"],
            ["--program", "D14", "b.pcg"])
    same_as("the comparison", ["--diff", "--program", "twin", "a.pcg", "b.pcg"],
            ["--diff", "--program", "D11", "--program", "D12", "a.pcg", "b.pcg"], status=1)
    # A name matched whole only, and a name no program has.
    for args, err, status in [
        (["--program", "Pipe", "a.pcg"], 'pcgdump: no program named "Pipe" in a.pcg\n', 4),
        (["--program", "nosuch", "--program", "D23", "a.pcg"],
         'pcgdump: no program named "nosuch" in a.pcg\n', 4),
        (["--json", "--program", "nosuch", "a.pcg"],
         'pcgdump: no program named "nosuch" in a.pcg\n', 4),
        (["--diff", "--program", "nosuch", "a.pcg", "b.pcg"],
         'pcgdump: no program named "nosuch" in a.pcg or in b.pcg\n', 2),
    ]:
        result = run(*args)
        if result.returncode != status or result.stderr.decode() != err:
            fail(" ".join(args), f"status {result.returncode}, said {result.stderr!r}")
    result = run("--program", "nosuch", "a.pcg")
    report = result.stdout.replace(b"\r\n", b"\n") if on_windows else result.stdout
    if report != b"\nKORG PCG file a.pcg\n\n66 PROGRAM DATA: \n":
        fail("a name no program has", f"the report is {result.stdout!r}")
    # The page says the status it has: 4 for a name no program has.
    page = run("--html", "--program", "nosuch", "a.pcg")
    if page.returncode != 4 or b"nosuch" not in page.stderr:
        fail("the page of a name no program has", f"status {page.returncode}")


try:
    main()
finally:
    shutil.rmtree(work)
for failure in failures:
    print("FAILED:", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
