#!/usr/bin/env python3
"""The man page's DIAGNOSTICS against the messages the tool's sources write.

    man_page_messages_test.py SOURCE_DIR

Reads every message format of the tool's sources: each string literal (adjacent literals joined)
that begins with "pcgdump: ", the report's own "... is not a KORG pcg file", the names of the
arguments an option refuses ("invalid ..."), and the reasons that the messages of -r and
--catalog are completed with (the literals handed to the functions that say them). Each must stand in the DIAGNOSTICS section of docs/pcgdump.1, its words in order on
one line of that section (the words between its conversions such as %s; a tag of .TP or .TQ is
one line), and each entry of the section must say its exit status. Every message written to
standard error must name the tool first, but for the report's own two.
"""
import os
import re
import shlex
import sys

source_dir = sys.argv[1]
SOURCE_DIRS = ["driver", "format", "json", "html", "diff", "listing", "output", "revert",
               "catalog", "vocab"]
MAN_PAGE = os.path.join(source_dir, "docs", "pcgdump.1")
# Programs of the build among the tool's sources, whose messages the tool never writes.
BUILD_TOOLS = {os.path.join("json", "document_schema.cpp")}

# Calls whose string literals are the reason that a message of the tool ends with.
REASON_CALLS = [r"\brefuse\s*\(", r"\brefuse_at\s*\(", r"\brefused\s*\(", r"\bfailed\s*\(",
                r"\bformat_into\s*\(\s*why\b"]
REASON_ASSIGNMENTS = [r"\*\s*why\s*="]
# What is written to standard error and need not begin with "pcgdump: ": the report's own two
# messages, and the pieces that carry a message on that began with it.
UNPREFIXED = {
    "%s: %s\n",                      # FILE: the system's reason, as the report words it
    "%s is not a KORG pcg file\n",   # the report's own words
    " '%s'",                         # each ignored argument, behind "pcgdump: arguments ..."
    "\n",
}
CONVERSION = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|z|j|t)?[diouxXsc%]")


def literals(text):
    """Answers the string literals of C++ source text, adjacent ones joined, as (offset, line,
    value) with comments and character literals passed over; escapes are kept as written, but
    \\n, \\" and \\\\."""
    out = []
    i, n = 0, len(text)
    current = None  # [offset, line, pieces] of literals being joined
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        if text.startswith("/*", i):
            i = text.find("*/", i + 2)
            i = n if i < 0 else i + 2
            continue
        raw = re.match(r'R"([^(\s]*)\(', text[i:i + 20])
        if raw and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            end = text.find(")" + raw.group(1) + '"', i)
            end = n if end < 0 else end + len(raw.group(1)) + 2
            i = end
            current = None
            continue
        if c == "'":
            j = i + 1
            while j < n and text[j] != "'":
                j += 2 if text[j] == "\\" else 1
            # A digit separator (1'000) is no character literal.
            if i > 0 and text[i - 1].isalnum() and not text[i - 1].isalpha():
                i += 1
            else:
                i = j + 1
            continue
        if c == '"':
            j = i + 1
            piece = []
            while j < n and text[j] != '"':
                if text[j] == "\\":
                    escape = text[j + 1]
                    piece.append({"n": "\n", '"': '"', "\\": "\\"}.get(escape, "\\" + escape))
                    j += 2
                else:
                    piece.append(text[j])
                    j += 1
            if current is None:
                current = [i, text.count("\n", 0, i) + 1, []]
            current[2].append("".join(piece))
            i = j + 1
            # Joined with the next literal when only blanks lie between.
            k = i
            while k < n and text[k] in " \t\r\n":
                k += 1
            if k < n and text[k] == '"':
                i = k
                continue
            out.append((current[0], current[1], "".join(current[2]), i))
            current = None
            continue
        i += 1
    return out


def call_end(text, start):
    """Answers where the call whose "(" ends at start closes."""
    depth = 1
    i = start
    while i < len(text) and depth > 0:
        if text[i] == '"':
            i += 1
            while i < len(text) and text[i] != '"':
                i += 2 if text[i] == "\\" else 1
        elif text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
        i += 1
    return i


def messages():
    """Answers the messages of the sources as (place, format, kind): kind "message" for a whole
    message, "reason" for the reason that completes one; and the formats written to standard
    error, with their places."""
    found = []
    to_stderr = []
    for sub in SOURCE_DIRS:
        folder = os.path.join(source_dir, sub)
        for name in sorted(os.listdir(folder)):
            if not name.endswith((".cpp", ".h")) or os.path.join(sub, name) in BUILD_TOOLS:
                continue
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            shown = f"{sub}/{name}"
            found_literals = literals(text)
            spans = []
            for pattern in REASON_CALLS:
                for m in re.finditer(pattern, text):
                    spans.append((m.end(), call_end(text, m.end())))
            for pattern in REASON_ASSIGNMENTS:
                for m in re.finditer(pattern, text):
                    spans.append((m.end(), text.find(";", m.end())))
            for offset, line, value, end in found_literals:
                place = f"{shown}:{line}"
                if value.startswith("pcgdump: ") or value.endswith("is not a KORG pcg file\n"):
                    found.append((place, value.rstrip("\n"), "message"))
                elif value.startswith("invalid ") or (
                        any(a <= offset < b for a, b in spans) and re.search(r"[a-z]{3}", value)):
                    found.append((place, value, "reason"))
                before = text[max(0, offset - 40):offset]
                if re.search(r"(fprintf\s*\(\s*stderr\s*,|\bsay\s*\()\s*$", before):
                    to_stderr.append((place, value))
    return found, to_stderr


def roff_text(line):
    """Answers a line of the man page as the reader sees its words."""
    macro = re.match(r"^\.(B|I|BI|IB|BR|RB|IR|RI|TP|TQ|IP|SH|SS|PP|LP|P|RS|RE|TH)\b\s*(.*)$",
                     line)
    if macro:
        name, rest = macro.groups()
        try:
            words = shlex.split(rest.replace("\\\"", "\x00"), posix=True)
        except ValueError:
            words = rest.split()
        words = [w.replace("\x00", '"') for w in words]
        line = " ".join(words) if name in ("B", "I", "SH", "SS", "IP") else "".join(words)
    for escape, char in (("\\(aq", "'"), ("\\(dq", '"'), ("\\(em", "-"), ("\\(en", "-"),
                         ("\\-", "-"), ("\\e", "\\"), ("\\&", ""), ("\\ ", " "),
                         ("\\~", " "), ("\\(ga", "`"), ("\\(ha", "^")):
        line = line.replace(escape, char)
    line = re.sub(r"\\f[BIRP]|\\f\(..|\\f\[[^]]*\]", "", line)
    return " ".join(line.split())


def diagnostics():
    """Answers the DIAGNOSTICS section as its lines' words, with each line's number, and its
    entries (a .TP with its tags and body) as (line number, tag words, body words)."""
    with open(MAN_PAGE, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith(".SH DIAGNOSTICS"))
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    section = []
    entries = []
    entry = None
    tag_next = False
    for number in range(start + 1, end):
        raw = lines[number]
        if raw.startswith(".\\\""):
            continue
        words = roff_text(raw)
        if raw.startswith(".TP"):
            entry = [number + 1, [], []]
            entries.append(entry)
            tag_next = True
            continue
        if raw.startswith(".TQ"):
            tag_next = True
            continue
        section.append((number + 1, words))
        if entry is not None:
            (entry[1] if tag_next else entry[2]).append(words)
        tag_next = False
    return section, entries


def pieces(fmt):
    """Answers the words of a format between its conversions, those that hold a letter."""
    out = []
    for piece in CONVERSION.split(fmt):
        words = " ".join(piece.split())
        if re.search(r"[A-Za-z]", words):
            out.append(words)
    return out


def stands_in(fmt, text):
    at = 0
    for piece in pieces(fmt):
        found = text.find(piece, at)
        if found < 0:
            return False
        at = found + len(piece)
    return True


def main():
    found, to_stderr = messages()
    section, entries = diagnostics()
    failures = []
    if len(found) < 20:
        failures.append(f"only {len(found)} messages were read from the sources: the reading of "
                        "string literals is broken")
    for place, fmt, kind in found:
        if not pieces(fmt):
            continue
        if not any(stands_in(fmt, words) for _, words in section):
            what = ("the message" if kind == "message"
                    else "the reason (which completes a message of -r or --catalog)")
            failures.append(
                f"{place}: {what} {fmt!r} is not in the DIAGNOSTICS section of docs/pcgdump.1: "
                f"add it there, on one line (a .TP tag, or a line of the entry of the message it "
                f"completes), its words in this order: {' ... '.join(pieces(fmt))}; and say its "
                "exit status in the entry")
    for number, tags, body in entries:
        if not re.search(r"\bstatus(es)? [0-9]", " ".join(body)):
            shown = tags[0] if tags else "(no tag)"
            failures.append(f"docs/pcgdump.1:{number}: the DIAGNOSTICS entry {shown!r} says no "
                            "exit status: add \"status N\" (the status the run ends with)")
    for place, fmt in to_stderr:
        if not fmt.startswith("pcgdump: ") and fmt not in UNPREFIXED:
            failures.append(f"{place}: the message {fmt!r} goes to standard error without the "
                            "tool's name first: begin it with \"pcgdump: \"")
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        return 1
    print(f"every one of the {len(found)} messages and reasons of the sources stands in the man "
          f"page's DIAGNOSTICS, each of its {len(entries)} entries with its status")
    return 0


sys.exit(main())
