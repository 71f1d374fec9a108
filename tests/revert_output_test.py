#!/usr/bin/env python3
"""pcgdump -r's output as the system meets it: a run stopped by a real signal (SIGINT, SIGTERM,
SIGHUP, SIGKILL) while the document is half read or the file half written leaves nothing behind
and OUT as it was; a write beyond the file size limit fails with "File too large", status 1;
options after the document are read as options or refused; a terminal named by -o gets no binary;
-o through a symbolic link writes the file the link leads to and keeps the link; the messages name
OUT, say a fault once, and show the control bytes of paths, keys and labels as '?'.

The moments are made, not waited for: the document comes through a named pipe that the test
feeds in part, and the signal goes once the tool has taken all of it (the pipe holds no byte),
which it does only after its output is open; the file is half written when the test has read a
part of it from a pipe that the tool writes into.

    revert_output_test.py PCGDUMP PCG_GENERATE [SYSTEM]
"""
import fcntl
import json
import os
import pty
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

pcgdump, pcg_generate = sys.argv[1:3]
system = sys.argv[3] if len(sys.argv) > 3 else "Linux"
if system != "Linux":
    print(f"SKIPPED: named pipes, signals and the file size limit as Linux has them; this is {system}")
    sys.exit(77)

failures = []
work = tempfile.mkdtemp(prefix="pcgdump-revert-output-")
# The tool's own temporary files go here, so that the test sees every one it leaves.
scratch = os.path.join(work, "tmp")
os.mkdir(scratch)
env = dict(os.environ, TMPDIR=scratch)


def fail(what, message):
    failures.append(f"{what}: {message}")


def path(*names):
    return os.path.join(work, *names)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)
    return path(name)


def read(name):
    with open(name, "rb") as f:
        return f.read()


def run(args, data=None, stdout=subprocess.PIPE, **extra):
    return subprocess.run([pcgdump] + args, input=data, stdout=stdout, stderr=subprocess.PIPE,
                          env=extra.pop("env", env), **extra)


def listing(folder):
    return sorted(os.listdir(folder))


def generated(name, counts):
    out = path(name)
    subprocess.run([pcg_generate, "--counts"] + [str(c) for c in counts] + [out], check=True)
    return read(out)


def pipe_bytes(fd):
    """The bytes the pipe holds, not yet read."""
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]


def wait_until(condition, what):
    """Waits for a state of the tool that the test can see; the loop checks it, it does not
    guess a time. A state that never comes fails the test after a minute, saying which."""
    deadline = time.monotonic() + 60
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError(f"the tool never came to the point: {what}")
        time.sleep(0.001)


# A file of some size, and its document: large enough that its document does not fit a pipe's
# buffer (1 MiB at most) and its bytes do not fit one either.
bank = generated("bank.pcg", (2000, 3000, 8000))
document = subprocess.run([pcgdump, "--json", path("bank.pcg")], stdout=subprocess.PIPE,
                          check=True).stdout
assert len(document) > 4 * 1024 * 1024 and len(bank) > 1024 * 1024


def check_clean(what, folder, before):
    after = listing(folder)
    if after != before:
        fail(what, f"left behind: {sorted(set(after) - set(before))}, gone: "
                   f"{sorted(set(before) - set(after))}")
    if listing(scratch):
        fail(what, f"left in TMPDIR: {listing(scratch)}")


# ---- Stopped while the document is half read ------------------------------------------------


def stopped_reading():
    for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
        for existing in (True, False):
            name = signal.Signals(signal_number).name
            what = f"{name} with the document half read, OUT {'there' if existing else 'new'}"
            folder = path("out-" + name + str(existing))
            os.mkdir(folder)
            out = os.path.join(folder, "bank.pcg")
            if existing:
                with open(out, "wb") as f:
                    f.write(b"the old bank")
            fifo = os.path.join(work, "doc.fifo")
            os.mkfifo(fifo)
            before = listing(folder)
            tool = subprocess.Popen([pcgdump, "-r", fifo, "-o", out], stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, env=env)
            with open(fifo, "wb", buffering=0) as feed:
                # Half the document: the tool reads it all and waits for more.
                feed.write(document[:len(document) // 2])
                wait_until(lambda: pipe_bytes(feed.fileno()) == 0,
                           "the first half of the document read")
                # Its output is open; its temporary records hold part of the file.
                tool.send_signal(signal_number)
                status = tool.wait()
            err = tool.stderr.read()
            tool.stderr.close()
            os.unlink(fifo)
            if status != -signal_number:
                fail(what, f"status {status}, expected death by {name}; said {err!r}")
            check_clean(what, folder, before)
            if existing and read(out) != b"the old bank":
                fail(what, "OUT changed")
            shutil.rmtree(folder)


# ---- Stopped while the file is half written -------------------------------------------------


def stopped_writing():
    """OUT a named pipe, and standard output a pipe: the tool writes the file into it at the end,
    and waits on the full pipe while the test has read only part of the file."""
    doc = write("bank.json", document)
    for signal_number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
        for into in ("-o FIFO", "standard output"):
            name = signal.Signals(signal_number).name
            what = f"{name} with the file half written to {into}"
            if into == "-o FIFO":
                out = path("out.fifo")
                os.mkfifo(out)
                tool = subprocess.Popen([pcgdump, "-r", doc, "-o", out], stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, env=env)
                # Opened without waiting for the tool, which may fail before it opens OUT.
                sink = os.fdopen(os.open(out, os.O_RDONLY | os.O_NONBLOCK), "rb", buffering=0)
            else:
                tool = subprocess.Popen([pcgdump, "-r", doc], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env)
                sink = tool.stdout
            got = b""

            def part_read():
                nonlocal got
                if tool.poll() is not None:
                    raise RuntimeError(f"{what}: the tool ended, status {tool.returncode}: "
                                       f"{tool.stderr.read()!r}")
                try:
                    got += sink.read(100000 - len(got)) or b""
                except BlockingIOError:
                    pass
                return len(got) >= 100000
            os.set_blocking(sink.fileno(), False)
            wait_until(part_read, "the first 100000 bytes of the file written")
            tool.send_signal(signal_number)
            status = tool.wait()
            sink.close()
            err = tool.stderr.read()
            tool.stderr.close()
            if into == "-o FIFO":
                os.unlink(out)
            if got != bank[:100000]:
                fail(what, "the first bytes are not the file's")
            if status != -signal_number:
                fail(what, f"status {status}, expected death by {name}; said {err!r}")
            if listing(scratch):
                fail(what, f"left in TMPDIR: {listing(scratch)}")
    os.unlink(doc)


# ---- The file size limit --------------------------------------------------------------------


def file_size_limit():
    """Under a file size limit that each section's records fit and the whole file does not, the
    write of the file fails; the tool says so, naming OUT, instead of dying of SIGXFSZ."""
    small = generated("small.pcg", (600, 240, 30))
    doc = subprocess.run([pcgdump, "--json", path("small.pcg")], stdout=subprocess.PIPE,
                         check=True).stdout
    limit = 8192
    assert max(600 * 10, 240 * 22, 30 * 164) < limit < len(small)

    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    folder = path("limited")
    os.mkdir(folder)
    out = os.path.join(folder, "small.pcg")
    with open(out, "wb") as f:
        f.write(b"the old bank")
    for what, args, message in (
            ("-o OUT", ["-r", "-", "-o", out], f"pcgdump: {out}: File too large\n"),
            ("standard output", ["-r", "-"],
             f"pcgdump: cannot write a temporary file in {scratch}: File too large\n")):
        before = listing(folder)
        result = run(args, doc, preexec_fn=limited)
        err = result.stderr.decode()
        if result.returncode != 1 or err != message or result.stdout:
            fail(f"the file size limit, {what}", f"status {result.returncode}, said {err!r}, "
                 f"expected {message!r}")
        check_clean(f"the file size limit, {what}", folder, before)
        if read(out) != b"the old bank":
            fail(f"the file size limit, {what}", "OUT changed")
    shutil.rmtree(folder)


# ---- The command line -----------------------------------------------------------------------


def options_after_document():
    small = generated("small.pcg", (3, 61, 2))
    doc = write("small.json", run(["--json", path("small.pcg")]).stdout)
    out = path("after.pcg")
    result = run(["-r", doc, "-o", out])
    if result.returncode != 0 or result.stdout or result.stderr or read(out) != small:
        fail("-r DOC -o OUT", f"status {result.returncode}, said {result.stderr!r}, "
             f"{len(result.stdout)} bytes on standard output")
    os.unlink(out)
    result = run(["-r", doc, "--output=" + out])
    if result.returncode != 0 or read(out) != small:
        fail("-r DOC --output=OUT", f"status {result.returncode}, said {result.stderr!r}")
    os.unlink(out)
    for args, message in (
            (["-r", doc, "other.json"],
             "pcgdump: -r reads one document; 'other.json' is a second one; try 'pcgdump --help'\n"),
            (["-r", doc, "-o", out, "other.json"],
             "pcgdump: -r reads one document; 'other.json' is a second one; try 'pcgdump --help'\n"),
            (["-r", "--", doc, "-o", out],
             "pcgdump: -r reads one document; '-o' is a second one; try 'pcgdump --help'\n"),
            (["-r", doc, "--", "-o"],
             "pcgdump: -r reads one document; '-o' is a second one; try 'pcgdump --help'\n"),
            (["-r", doc, "-o"], "pcgdump: option '-o' needs an argument; try 'pcgdump --help'\n"),
            (["-r", doc, "--nonsense"],
             "pcgdump: unrecognized option '--nonsense'; try 'pcgdump --help'\n"),
            (["-r", doc, "--json"],
             "pcgdump: options '--revert' and '--json' exclude each other; try 'pcgdump --help'\n"),
            (["-r", doc, "--programs"],
             "pcgdump: -r writes the whole file and takes no listing; try 'pcgdump --help'\n"),
            (["-r", doc, "--x\x1b[31m"],
             "pcgdump: unrecognized option '--x?[31m'; try 'pcgdump --help'\n")):
        result = run(args)
        if result.returncode != 2 or result.stderr.decode() != message or result.stdout:
            fail(" ".join(args), f"status {result.returncode}, said {result.stderr!r}, expected "
                 f"{message!r}")
        if os.path.exists(out):
            fail(" ".join(args), "OUT was written")
            os.unlink(out)


def terminal_named():
    doc = write("small.json", run(["--json", path("small.pcg")]).stdout)
    leader, follower = pty.openpty()
    name = os.ttyname(follower)
    result = run(["-r", doc, "-o", name])
    os.set_blocking(leader, False)
    try:
        shown = os.read(leader, 4096)
    except BlockingIOError:
        shown = b""
    os.close(follower)
    os.close(leader)
    message = f"pcgdump: {name} is a terminal; the PCG file is binary and is not written to one\n"
    if result.returncode != 2 or result.stderr.decode() != message or shown:
        fail("-o a terminal", f"status {result.returncode}, said {result.stderr!r}, the terminal "
             f"got {len(shown)} bytes")


def through_links():
    small = read(path("small.pcg"))
    doc = path("small.json")
    folder = path("links")
    os.makedirs(os.path.join(folder, "real"))
    target = os.path.join(folder, "real", "bank.pcg")
    with open(target, "wb") as f:
        f.write(b"the old bank")
    os.chmod(target, 0o640)
    # A chain: a link beside the folder to a link inside it, which names the file relative to
    # its own folder.
    os.symlink("bank.pcg", os.path.join(folder, "real", "inner.pcg"))
    os.symlink("real/inner.pcg", os.path.join(folder, "outer.pcg"))
    os.symlink("real/new.pcg", os.path.join(folder, "dangling.pcg"))
    os.symlink("loop.pcg", os.path.join(folder, "loop.pcg"))
    before = {d: listing(os.path.join(folder, d)) for d in (".", "real")}
    for link in ("outer.pcg", "dangling.pcg"):
        result = run(["-r", doc, "-o", os.path.join(folder, link)])
        if result.returncode != 0 or result.stderr:
            fail(f"-o {link}", f"status {result.returncode}, said {result.stderr!r}")
    if not os.path.islink(os.path.join(folder, "outer.pcg")) or \
            not os.path.islink(os.path.join(folder, "real", "inner.pcg")):
        fail("-o a link", "the link was replaced")
    if read(target) != small or os.stat(target).st_mode & 0o777 != 0o640:
        fail("-o a link", f"the file the links lead to: mode {oct(os.stat(target).st_mode)}")
    new = os.path.join(folder, "real", "new.pcg")
    if not os.path.exists(new) or read(new) != small or not os.path.islink(
            os.path.join(folder, "dangling.pcg")):
        fail("-o a link to no file", "the file was not made where the link leads")
    before["real"] = sorted(before["real"] + ["new.pcg"])
    loop = os.path.join(folder, "loop.pcg")
    result = run(["-r", doc, "-o", loop])
    message = f"pcgdump: {loop}: Too many levels of symbolic links\n"
    if result.returncode != 1 or result.stderr.decode() != message:
        fail("-o a link to itself", f"status {result.returncode}, said {result.stderr!r}")
    for d in (".", "real"):
        if listing(os.path.join(folder, d)) != before[d]:
            fail("-o a link", f"{d}: {listing(os.path.join(folder, d))}")
    shutil.rmtree(folder)


# ---- Messages -------------------------------------------------------------------------------


def messages():
    small = json.loads(read(path("small.json")))
    # ESC, which begins a terminal's commands, and 0x9B, which does too on some, as raw bytes:
    # in a path, in a key and in a label.
    hostile = "d\x1b[31m\udc9b"
    hostile_shown = "d?[31m?"
    cases = []
    # A missing document, a refused one and an OUT beside no folder, all named with control
    # bytes, which the messages show as '?'.
    cases.append(("a missing document", ["-r", path(hostile + ".json")], None,
                  f"pcgdump: {path(hostile_shown + '.json')}: No such file or directory\n", 1))
    bad = path(hostile + "-bad.json")
    with open(bad, "wb") as f:
        f.write(b"PCG")
    cases.append(("a refused document", ["-r", bad], None,
                  f"pcgdump: {path(hostile_shown + '-bad.json')}:1:1: not JSON: invalid value\n", 2))
    cases.append(("OUT beside no folder",
                  ["-r", path("small.json"), "-o", path(hostile, "out.pcg")], None,
                  f"pcgdump: cannot write beside {path(hostile_shown, 'out.pcg')}: No such file "
                  "or directory\n", 1))
    # A key and a label with control bytes.
    keyed = dict(small)
    keyed["KEY"] = 1
    # ESC escaped, as JSON wants a control character; 0x9B as the byte itself.
    key = '"\\u001b[31m\udc9b"'
    text = json.dumps(keyed).replace('"KEY"', key)
    column = text.index(key) + len(key)
    cases.append(("a key", ["-r", "-"], text.encode("utf-8", "surrogateescape"),
                  f"pcgdump: (standard input):1:{column}: /?[31m?: unknown member in the "
                  "document\n", 2))
    labelled = json.loads(json.dumps(small))
    labelled["programs"]["records"][0]["osc1"]["pan"] = {"label": "LABEL"}
    label = '"R\\u001b[2J\udc9b"'
    text = json.dumps(labelled).replace('"LABEL"', label)
    column = text.index(label) + len(label) + 1
    cases.append(("a label", ["-r", "-"], text.encode("utf-8", "surrogateescape"),
                  f"pcgdump: (standard input):1:{column}: /programs/records/0/osc1/pan: no "
                  "value has the label \"R?[2J?\"\n", 2))
    for what, args, data, message, status in cases:
        result = run(args, data)
        if result.returncode != status or result.stderr != message.encode() or result.stdout:
            fail(f"message of {what}", f"status {result.returncode}, said {result.stderr!r}, "
                 f"expected {message!r}")
    os.unlink(bad)
    # A missing TMPDIR is one fault, told in one line, whether the file goes to standard output
    # or to OUT.
    out = path("missing-tmpdir.pcg")
    for what, args in (("standard output", ["-r", path("small.json")]),
                       ("-o OUT", ["-r", path("small.json"), "-o", out])):
        result = run(args, env=dict(os.environ, TMPDIR=path("no-such-folder")))
        message = (f"pcgdump: cannot make a temporary file in {path('no-such-folder')}: No such "
                   "file or directory\n")
        if result.returncode != 1 or result.stderr.decode() != message or os.path.exists(out):
            fail(f"a missing TMPDIR, {what}", f"status {result.returncode}, said "
                 f"{result.stderr!r}, expected {message!r}")


try:
    stopped_reading()
    stopped_writing()
    file_size_limit()
    options_after_document()
    terminal_named()
    through_links()
    messages()
finally:
    shutil.rmtree(work)
for failure in failures:
    print("FAILED:", failure)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
