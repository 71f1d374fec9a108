"""What the catalogue's tests share: running pcgdump (as a user whom file modes bind, where the
tests run as root), reading a catalogue back with the sqlite3 shell, trees of generated files,
and the columns a record's JSON document gives, by the naming rule the README states."""
import atexit
import json
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

# A user whom file modes bind: as root, modes 000 and 0444 stop nothing.
NOBODY = 65534


def skip(why):
    print(f"skipped: {why}")
    sys.exit(SKIP)


def need_tools(pcgdump):
    """Skips the test where the sqlite3 shell is missing or pcgdump has no catalogue."""
    if shutil.which("sqlite3") is None:
        skip("the sqlite3 shell is not installed (.ci/install-deps installs it)")
    probe = subprocess.run([pcgdump, "--catalog", "/nonexistent/x.db", "/nonexistent"],
                           capture_output=True, check=False)
    if b"built without SQLite" in probe.stderr:
        skip("this pcgdump was built without the catalogue (PCGDUMP_CATALOG=OFF)")


def as_nobody():
    """A preexec_fn that drops root, so that file modes hold; None when not root."""
    if os.geteuid() != 0:
        return None

    def drop():
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)
    return drop


def modes_bind():
    """Whether a file of mode 000 is unreadable to the runs of the tests."""
    if os.geteuid() != 0:
        return True
    try:
        subprocess.run(["true"], preexec_fn=as_nobody(), check=True)
        return True
    except (OSError, subprocess.SubprocessError):
        return False


def open_to_all(path):
    """Lets the dropped user into a folder the test made."""
    if os.geteuid() == 0:
        os.chmod(path, 0o777)


# The copies of the tool that the dropped user runs, by the path of the tool copied.
_reachable = {}


def reachable(pcgdump):
    """Answers a path of the tool that the dropped user can run. The build may lie in a folder
    that no one else may enter (a clone in a folder of mode 700): the tool is then copied into a
    temporary folder open to all, which goes when the test ends. Skips the test, saying why,
    where the copy does not run as that user either."""
    if pcgdump in _reachable:
        return _reachable[pcgdump]
    try:
        subprocess.run([pcgdump, "--version"], capture_output=True, check=True,
                       preexec_fn=as_nobody())
        _reachable[pcgdump] = pcgdump
        return pcgdump
    except (OSError, subprocess.SubprocessError):
        pass
    folder = tempfile.mkdtemp(prefix="pcgdump-tool-")
    atexit.register(shutil.rmtree, folder, True)
    os.chmod(folder, 0o755)
    copy = os.path.join(folder, os.path.basename(pcgdump))
    shutil.copy2(pcgdump, copy)
    os.chmod(copy, 0o755)
    try:
        subprocess.run([copy, "--version"], capture_output=True, check=True,
                       preexec_fn=as_nobody())
    except (OSError, subprocess.SubprocessError) as error:
        skip(f"user {NOBODY} cannot run {pcgdump}, nor a copy of it in {folder} ({error}); "
             "the cases that run the tool as another user need a build that user can reach")
    _reachable[pcgdump] = copy
    return copy


def run(pcgdump, args, cwd=None, user=True, **more):
    """Runs pcgdump with bytes or text arguments; as nobody when root and user is set."""
    drop = as_nobody() if user else None
    tool = reachable(pcgdump) if drop is not None else pcgdump
    return subprocess.run([tool, *args], capture_output=True, check=False, cwd=cwd,
                          preexec_fn=drop, **more)


def sql(db, query):
    """Answers the rows of a query as the sqlite3 shell's JSON output gives them."""
    done = subprocess.run(["sqlite3", "-json", "-bail", db, query], capture_output=True,
                          check=False)
    if done.returncode != 0:
        raise AssertionError(f"sqlite3 {db} {query!r}: {done.stderr.decode(errors='replace')}")
    text = done.stdout.decode("utf-8", errors="strict").strip()
    return json.loads(text) if text else []


def sql_text(db, query):
    """Answers what the sqlite3 shell prints for a query in its default list mode."""
    done = subprocess.run(["sqlite3", db, query], capture_output=True, check=False)
    if done.returncode != 0:
        raise AssertionError(f"sqlite3 {db} {query!r}: {done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8", errors="replace")


def columns(db, table):
    """Answers a table's columns and their declared types, in order."""
    return [(c["name"], c["type"]) for c in sql(db, f"PRAGMA table_info({table})")]


def selectable(db, table, where=""):
    """Answers a SELECT of every column, blobs as upper-case hexadecimal, as the JSON shows
    bytes."""
    parts = []
    for name, kind in columns(db, table):
        quoted = f'"{name}"'
        blob = f"CASE WHEN {quoted} IS NULL THEN NULL ELSE hex({quoted}) END AS {quoted}"
        parts.append(blob if kind == "BLOB" else quoted)
    return f"SELECT {', '.join(parts)} FROM {table} {where}"


def record_columns(record):
    """The columns of a record of the JSON document, by the rule the README states: a block's
    fields behind its name and "_", a field shown as {"value", "label"} as the field and the
    field with "_label", a bit field's parts behind the field's name and "_", each flag as 0 or
    1 with its label beside it."""
    out = {}

    def field(name, value):
        if not isinstance(value, dict):
            out[name] = value
            return
        for key, part in value.items():
            if key == "value":
                out[name] = int(part) if isinstance(part, bool) else part
            elif key == "label":
                out[f"{name}_label"] = part
            elif isinstance(part, dict):
                out[f"{name}_{key}"] = int(part["value"]) if isinstance(part["value"], bool) \
                    else part["value"]
                if "label" in part:
                    out[f"{name}_{key}_label"] = part["label"]
            else:
                out[f"{name}_{key}"] = part

    for key, value in record.items():
        if key in ("osc1", "osc2"):
            for inner, inner_value in value.items():
                field(f"{key}_{inner}", inner_value)
        else:
            field(key, value)
    return out


def generate(pcg_generate, path, *args):
    subprocess.run([pcg_generate, *args, path], check=True)


def cut(path, source, size):
    with open(source, "rb") as f:
        data = f.read(size)
    with open(path, "wb") as f:
        f.write(data)


def integrity(db):
    return sql_text(db, "PRAGMA integrity_check").strip()
