#!/usr/bin/env python3
"""On a terminal the report shows every control byte of the file's text as '?'; into a file or a
pipe it is the file's bytes as they stand. Standard error shows the outside world's control
bytes as '?' whatever it is. The terminal is a real pseudo-terminal, its output processing off
so that what the tool writes arrives byte for byte.

    terminal_test.py PCGDUMP PCG_GENERATE"""

import os
import pty
import struct
import subprocess
import sys
import tempfile
import termios

# Names with the bytes a terminal acts on: a line feed, an escape sequence that colours, a
# carriage return, DEL, the C1 controls and a byte on each side of them, NUL ending a name early.
NAMES = [
    (b"Split\nName", b"Split?Name"),
    (b"\x1b[31mRed\x07", b"?[31mRed?"),
    (b"Back\rspace", b"Back?space"),
    (b"\x7f\x80\x9f\x9b\xa0\xff", b"????\xa0\xff"),
    (b"Tab\tOk\x00\x01x", b"Tab?Ok"),
]


def make_file(generate, folder):
    """Writes a file of five programs whose names (in the names section and in the records)
    hold control bytes, and answers its path."""
    path = os.path.join(folder, "control bytes\x1b[7m.pcg")
    subprocess.run([generate, "--counts", str(len(NAMES)), "0", str(len(NAMES)), path], check=True)
    data = bytearray(open(path, "rb").read())
    names_offset = struct.unpack_from("<i", data, 24)[0]
    programs_offset = struct.unpack_from("<i", data, 56)[0]
    for i, (raw, _) in enumerate(NAMES):
        field = raw.ljust(10, b"\x00")[:10]
        data[names_offset + 10 * i : names_offset + 10 * i + 10] = field
        data[programs_offset + 164 * i : programs_offset + 164 * i + 10] = field
    open(path, "wb").write(bytes(data))
    return path


def run_on_terminal(args):
    """Runs the tool with standard output on a pseudo-terminal and standard error on a pipe;
    answers what each received and the exit status."""
    leader, follower = pty.openpty()
    attributes = termios.tcgetattr(follower)
    attributes[1] &= ~termios.OPOST  # no line-feed translation: the bytes as written
    termios.tcsetattr(follower, termios.TCSANOW, attributes)
    process = subprocess.Popen(args, stdout=follower, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    os.close(follower)
    received = bytearray()
    while True:
        try:
            chunk = os.read(leader, 65536)
        except OSError:  # the terminal closed with the tool's end
            break
        if not chunk:
            break
        received += chunk
    err = process.stderr.read()
    status = process.wait()
    os.close(leader)
    return bytes(received), err, status


def mask(data):
    """The bytes with every control byte as '?'."""
    return bytes(b"?"[0] if b < 0x20 or 0x7F <= b <= 0x9F else b for b in data)


def main():
    pcgdump, generate = sys.argv[1], sys.argv[2]
    failures = []

    def expect(what, actual, wanted):
        if actual != wanted:
            failures.append(f"{what}:\n  got    {actual!r}\n  wanted {wanted!r}")

    if os.environ.get("PCGDUMP_TARGET") == "windows":
        print("SKIPPED: the file's name holds control bytes, which Windows does not allow in a "
              "name, and Windows has no pseudo-terminal")
        return 77
    with tempfile.TemporaryDirectory() as folder:
        path = make_file(generate, folder)
        piped = subprocess.run([pcgdump, path], capture_output=True)
        expect("pipe status", piped.returncode, 0)
        # Into a pipe the names are the file's bytes.
        for raw, _ in NAMES:
            shown = raw.split(b"\x00")[0]
            expect(f"piped name {raw!r}", shown in piped.stdout, True)
        # Into a file, the same bytes as into a pipe.
        into_file = os.path.join(folder, "report.txt")
        with open(into_file, "wb") as out:
            subprocess.run([pcgdump, path], stdout=out, check=True)
        expect("report into a file", open(into_file, "rb").read(), piped.stdout)

        # On the terminal, every name and the path with their control bytes as '?', the
        # report's own line ends and the drum title's BEL as they are: the pipe's report with
        # the file's text masked.
        wanted = piped.stdout.replace(path.encode(), mask(path.encode()))
        for raw, masked in NAMES:
            shown = raw.split(b"\x00")[0]
            wanted = wanted.replace(shown.rjust(10), masked.rjust(10))
            wanted = wanted.replace(b"PROG " + shown.rjust(10), b"PROG " + masked.rjust(10))
        out, err, status = run_on_terminal([pcgdump, path])
        expect("terminal status", status, 0)
        expect("terminal report", out, wanted)
        expect("terminal stderr", err, b"")
        expect("terminal report holds no escape", b"\x1b" in out, False)

        # The comparison's file lines show the paths as the report's title does.
        other = os.path.join(folder, "other\x1b[7m.pcg")
        data = bytearray(open(path, "rb").read())
        data[-1] ^= 1
        open(other, "wb").write(bytes(data))
        heading = b"--- " + path.encode() + b"\n+++ " + other.encode() + b"\n"
        piped = subprocess.run([pcgdump, "--diff", path, other], capture_output=True)
        expect("piped comparison status", piped.returncode, 1)
        expect("piped comparison paths", piped.stdout.startswith(heading), True)
        out, err, status = run_on_terminal([pcgdump, "--diff", path, other])
        expect("terminal comparison status", status, 1)
        masked_heading = b"--- " + mask(path.encode()) + b"\n+++ " + mask(other.encode()) + b"\n"
        expect("terminal comparison", out, piped.stdout.replace(heading, masked_heading, 1))

        # Standard error names the path safely, on a terminal or not.
        missing = os.path.join(folder, "no\x1b[31mfile\n")
        for how in ("pipe", "terminal"):
            if how == "pipe":
                run = subprocess.run([pcgdump, missing], capture_output=True)
                err, status = run.stderr, run.returncode
            else:
                _, err, status = run_on_terminal([pcgdump, missing])
            expect(f"missing file on a {how}: status", status, 1)
            expect(
                f"missing file on a {how}: message",
                err,
                mask(missing.encode()) + b": No such file or directory\n",
            )
        run = subprocess.run([pcgdump, "--program", "D\x1b1", path], capture_output=True)
        expect("wrong label shown safely", run.stderr.startswith(b"pcgdump: invalid program label 'D?1'"), True)

    if failures:
        print("\n".join(failures))
        return 1
    print("the terminal sees '?' for control bytes; files and pipes get the bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
