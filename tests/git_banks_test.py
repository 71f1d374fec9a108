#!/usr/bin/env python3
"""Banks under git: a real repository made with the git command, its banks marked `diff=pcg` in
.gitattributes and the two drivers set as the README sets them, textconv to `pcgdump
--textconv` and the external diff to `pcgdump --git-diff`. Three commits: the demo bank and a
note that is no PCG file; the bank's D12 renamed and its cutoff lowered, the note changed; the
bank damaged, its header claiming one program record more than the file holds. Then `git diff`
(the external driver) between the commits, in the work tree and in the index, and `git log -p`
(textconv) are checked against output typed here. git's own hunk heads (`@@ -4 +4 @@`) are
taken as `@@`: their line numbers and the context line behind them are git's, not the tool's.

The repository lives in a temporary folder that is removed; HOME and git's configuration files
point into it, so that the user's own configuration is neither read nor touched.

    git_banks_test.py PCGDUMP PCG_GENERATE SOURCE_DIR [SYSTEM]

Exits 77 (skipped) when git is not installed, and for a build for Windows (SYSTEM "Windows"),
whose tool git on this machine would run through an emulator and whose report's lines end in
CR LF.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

pcgdump, pcg_generate, source_dir = sys.argv[1:4]
if len(sys.argv) > 4 and sys.argv[4] == "Windows":
    print("skipped: a Windows build's tool is no driver for this machine's git")
    sys.exit(77)
pcgdump = os.path.abspath(pcgdump)
if shutil.which("git") is None:
    print("skipped: git is not installed")
    sys.exit(77)

failures = []


def fail(what, message):
    failures.append(f"{what}: {message}")


with open(os.path.join(source_dir, "examples", "demo.pcg"), "rb") as f:
    demo = f.read()

# D12 renamed "Grand 2" in its name record and its program record, oscillator 1's cutoff 60.
renamed = bytearray(demo)
renamed[98:108] = b"Grand 2\0\0\0"
renamed[3552:3562] = b"Grand 2\0\0\0"
renamed[3602] = 60
renamed = bytes(renamed)
# The header's program-data size one record more than the file holds: 10824 + 164 = 10988.
damaged = renamed[:60] + (10988).to_bytes(4, "little") + renamed[64:]

with tempfile.TemporaryDirectory(prefix="pcgdump-git-") as work:
    home = os.path.join(work, "home")
    os.mkdir(home)
    repo = os.path.join(work, "banks")
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "GIT_CONFIG_NOSYSTEM": "1",
        "GIT_CONFIG_GLOBAL": os.path.join(home, ".gitconfig"),
        "LC_ALL": "C",
        "TZ": "UTC",
    }

    def git(*args, check=True):
        result = subprocess.run(["git", "-c", "color.ui=never", "--no-pager", *args], cwd=repo,
                                env=env, capture_output=True, check=False)
        if check and result.returncode != 0:
            fail(f"git {' '.join(args)}", f"status {result.returncode}: {result.stderr!r}")
        return result

    def write(name, data):
        with open(os.path.join(repo, name), "wb") as out:
            out.write(data)

    os.mkdir(repo)
    git("init", "-q")
    git("config", "user.name", "Test")
    git("config", "user.email", "test@example.invalid")
    git("config", "diff.pcg.textconv", f"{pcgdump} --textconv")
    git("config", "diff.pcg.command", f"{pcgdump} --git-diff")
    write(".gitattributes", b"*.pcg diff=pcg\n")
    write("bank.pcg", demo)
    write("notes.pcg", b"not a bank\n")
    git("add", ".")
    git("commit", "-q", "-m", "the factory bank")
    write("bank.pcg", renamed)
    write("notes.pcg", b"not a bank!\n")
    git("commit", "-q", "-a", "-m", "D12 renamed")
    write("bank.pcg", damaged)
    git("commit", "-q", "-a", "-m", "a damaged copy")

    def expect(what, result, expected):
        got = re.sub(r"(?m)^@@ [^@]* @@.*$", "@@", result.stdout.decode("utf-8", "replace"))
        if result.returncode != 0:
            fail(what, f"git answers {result.returncode}: {result.stderr!r}")
        if got != expected:
            fail(what, f"prints\n{got}\n--- where this was expected ---\n{expected}")

    # The external driver: the comparison, headed by the repository's paths.
    expect("git diff between the first two commits", git("diff", "HEAD~2", "HEAD~1"),
           "diff --git a/bank.pcg b/bank.pcg\n"
           "--- a/bank.pcg\n"
           "+++ b/bank.pcg\n"
           "\n"
           "PROGRAM NAMES\n"
           'names D12 name: "A.Piano 2" -> "Grand 2"\n'
           "\n"
           "PROG D12 Grand 2\n"
           'D12 name (1: OSCILLATOR, PROG): "A.Piano 2" -> "Grand 2"\n'
           "D12 osc1.vdf_cutoff (2: VDF 1, Cutoff): 91 -> 60\n"
           "diff --git a/notes.pcg b/notes.pcg\n"
           "Binary files a/notes.pcg and b/notes.pcg differ\n")
    ended = ("diff --git a/bank.pcg b/bank.pcg\n"
             "--- a/bank.pcg\n"
             "+++ b/bank.pcg\n"
             "\n"
             "HEADER\n"
             "header programs_size (PROGRAM DATA): {} -> {}\n"
             "\n"
             "ENDED EARLY\n"
             "{} programs: after 10824 of its 10988 bytes\n")
    expect("git diff to the damaged commit", git("diff", "HEAD~1", "HEAD"),
           ended.format(10824, 10988, "new"))
    # The work tree: the damaged bank put right again, and a new bank.
    write("bank.pcg", renamed)
    expect("git diff in the work tree", git("diff"), ended.format(10988, 10824, "old"))
    small = os.path.join(work, "small.pcg")
    subprocess.run([pcg_generate, "--counts", "1", "0", "1", small], check=True,
                   capture_output=True)
    shutil.copy(small, os.path.join(repo, "small.pcg"))
    git("add", "small.pcg")
    git("rm", "-q", "--cached", "notes.pcg")
    expect("git diff of the index: a bank added, a note deleted", git("diff", "--cached"),
           "diff --git a/notes.pcg b/notes.pcg\n"
           "deleted file mode 100644\n"
           "Binary files a/notes.pcg and /dev/null differ\n"
           "diff --git a/small.pcg b/small.pcg\n"
           "new file mode 100644\n"
           "--- /dev/null\n"
           "+++ b/small.pcg\n"
           "\n"
           "PROGRAM NAMES\n"
           'names D11 added: "A.Piano 1"\n'
           "\n"
           "PROG D11 A.Piano 1\n"
           'D11 added: "A.Piano 1"\n')
    git("reset", "-q")
    # A bank renamed and changed: git hands the driver nine arguments, the new path and its own
    # lines on the rename (how similar git finds the two is git's count, taken as N).
    git("mv", "bank.pcg", "moved.pcg")
    git("add", "moved.pcg")
    renamed_diff = git("diff", "--cached", "-M")
    renamed_diff.stdout = re.sub(rb"(?m)^similarity index \d+%$", b"similarity index N%",
                                 renamed_diff.stdout)
    blobs = [git("rev-parse", "--short=7", rev).stdout.decode().strip()
             for rev in ("HEAD:bank.pcg", ":moved.pcg")]
    expect("git diff of a bank renamed", renamed_diff,
           "diff --git a/bank.pcg b/moved.pcg\n"
           "similarity index N%\n"
           "rename from bank.pcg\n"
           "rename to moved.pcg\n"
           f"index {blobs[0]}..{blobs[1]} 100644\n"
           "--- a/bank.pcg\n"
           "+++ b/moved.pcg\n"
           "\n"
           "HEADER\n"
           "header programs_size (PROGRAM DATA): 10988 -> 10824\n"
           "\n"
           "ENDED EARLY\n"
           "old programs: after 10824 of its 10988 bytes\n")
    git("reset", "-q")
    os.rename(os.path.join(repo, "moved.pcg"), os.path.join(repo, "bank.pcg"))

    # textconv: git's own line diff of the reports, the damaged bank's and the note's too.
    h = {rev: git("rev-parse", "--short=7", rev).stdout.decode().strip()
         for rev in ("HEAD~2:bank.pcg", "HEAD~1:bank.pcg", "HEAD:bank.pcg", "HEAD~2:notes.pcg",
                     "HEAD~1:notes.pcg")}
    expect("git log -p", git("log", "-p", "-U0", "--format=%s", "HEAD~2..HEAD"),
           "a damaged copy\n"
           "\n"
           "diff --git a/bank.pcg b/bank.pcg\n"
           f"index {h['HEAD~1:bank.pcg']}..{h['HEAD:bank.pcg']} 100644\n"
           "--- a/bank.pcg\n"
           "+++ b/bank.pcg\n"
           "@@\n"
           "-66 PROGRAM DATA: \n"
           "+67 PROGRAM DATA: \n"
           "D12 renamed\n"
           "\n"
           "diff --git a/bank.pcg b/bank.pcg\n"
           f"index {h['HEAD~2:bank.pcg']}..{h['HEAD~1:bank.pcg']} 100644\n"
           "--- a/bank.pcg\n"
           "+++ b/bank.pcg\n"
           "@@\n"
           "-   D11   A.Piano 1   D12   A.Piano 2   D13   E.Piano 1   D14   E.Piano 2\n"
           "+   D11   A.Piano 1   D12     Grand 2   D13   E.Piano 1   D14   E.Piano 2\n"
           "@@\n"
           "-PROG  A.Piano 2 D12 1: OSCILLATOR\n"
           "+PROG    Grand 2 D12 1: OSCILLATOR\n"
           "@@\n"
           "-PROG  A.Piano 2 D12 2: VDF 1\n"
           "-Cutoff=91  EG Intensity=12  Color=54\n"
           "+PROG    Grand 2 D12 2: VDF 1\n"
           "+Cutoff=60  EG Intensity=12  Color=54\n"
           + "".join("@@\n"
                     f"-PROG  A.Piano 2 D12 {block}\n"
                     f"+PROG    Grand 2 D12 {block}\n"
                     for block in ("3: VDF 2", "4: VDA 1", "5: VDA 2", "7: VDF MG/JS",
                                   "8: EFFECT")) +
           "diff --git a/notes.pcg b/notes.pcg\n"
           f"index {h['HEAD~2:notes.pcg']}..{h['HEAD~1:notes.pcg']} 100644\n"
           "--- a/notes.pcg\n"
           "+++ b/notes.pcg\n"
           "@@\n"
           "-not a KORG pcg file, 11 bytes\n"
           "+not a KORG pcg file, 12 bytes\n"
           "@@\n"
           "-00000000  6E 6F 74 20 61 20 62 61  6E 6B 0A                 |not a bank.|\n"
           "+00000000  6E 6F 74 20 61 20 62 61  6E 6B 21 0A              |not a bank!.|\n")

if failures:
    print("\n\n".join(failures))
    sys.exit(1)
print("git diff and git log -p show what changed in the banks, a damaged one and a note too")
