#!/usr/bin/env bash
# The catalogue's benchmark, which `make bench` runs after bench/run.sh: pcgdump --catalog on a
# tree of generated files of the demo's size, against what a user would do today in the same
# run, bench/catalog_json.py (pcgdump --json per file, the records inserted with Python's
# sqlite3 module). It quotes files and rows per second, the peak resident set, the time of the
# second, incremental run (which reads no file), and the ratio of the two ways' times, whose
# target is at least 15. With BENCH_LONG=1 it also catalogues 100,000 files (about 8 GB of
# database), the order of every bank ever published, with its incremental run and the time of
# the README's questions on it, but not the script, which would take hours.
#
#   bench/catalog.sh BUILD_DIR      BUILD_DIR holds pcgdump, pcg_generate and time_runs
#
# BENCH_CATALOG_FILES (10000) sets the number of files of the first run, BENCH_LONG_FILES
# (100000) that of the long run.
set -euo pipefail

build=$(cd "$1" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
pcgdump=$build/pcgdump
timer=$build/time_runs
files=${BENCH_CATALOG_FILES:-10000}

for tool in python3 sqlite3; do
    if ! command -v "$tool" >/dev/null; then
        echo "bench: the catalogue's benchmark needs $tool; it is skipped" >&2
        exit 0
    fi
done
if "$pcgdump" --catalog /nonexistent/x.db /nonexistent 2>&1 | grep -q 'built without SQLite'; then
    echo "bench: this pcgdump was built without the catalogue; its benchmark is skipped" >&2
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-catalog-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Makes COUNT copies of the demo under FOLDER, each with a first name of its own, a hundred
# to a sub-folder, as a shelf of backups would hold them.
make_tree()
{
    local folder=$1 count=$2
    "$build/pcg_generate" "$work/demo.pcg"
    python3 - "$work/demo.pcg" "$folder" "$count" <<'EOF'
import os
import sys

demo, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = bytearray(open(demo, "rb").read())
names = int.from_bytes(data[24:28], "little")
for i in range(count):
    data[names:names + 10] = f"Bank{i:06d}".encode()
    shelf = os.path.join(folder, f"shelf{i // 100:04d}")
    os.makedirs(shelf, exist_ok=True)
    with open(os.path.join(shelf, f"bank{i:06d}.pcg"), "wb") as f:
        f.write(data)
EOF
}

# One timed run of a command: its seconds and peak KiB, "S KIB". timed COMMAND...
timed() { "$timer" 1 "$@"; }

# The rows a catalogue holds.
rows_of()
{
    sqlite3 "$1" "SELECT (SELECT count(*) FROM names) + (SELECT count(*) FROM drum_entries) +
                         (SELECT count(*) FROM programs) + (SELECT count(*) FROM files)"
}

calc() { awk "BEGIN { printf \"$1\", $2 }"; }

# Catalogues COUNT files and prints its figures; sets first_seconds for the comparison.
catalogue_run()
{
    local count=$1 tree=$work/tree-$1 db=$work/catalogue-$1.db
    echo "making $count files of the demo's size" >&2
    make_tree "$tree" "$count"
    local first second rows size
    first=$(cd "$work" && timed "$pcgdump" --catalog "$db" "$tree")
    second=$(cd "$work" && timed "$pcgdump" --catalog "$db" "$tree")
    rows=$(rows_of "$db")
    size=$(wc -c <"$db" | tr -d ' ')
    read -r first_seconds first_kib <<<"$first"
    read -r second_seconds second_kib <<<"$second"
    echo
    echo "Catalogue of $count files of $(wc -c <"$work/demo.pcg" | tr -d ' ') bytes ($rows rows," \
        "$(calc '%.0f' "$size / 1048576") MB of database)"
    printf '  first run        %8.2f s  %7.0f files/s  %9.0f rows/s  peak %.1f MB\n' \
        "$first_seconds" "$(calc '%f' "$count / $first_seconds")" \
        "$(calc '%f' "$rows / $first_seconds")" "$(calc '%f' "$first_kib / 1024")"
    printf '  incremental run  %8.2f s  (reads no file)                 peak %.1f MB\n' \
        "$second_seconds" "$(calc '%f' "$second_kib / 1024")"
    last_tree=$tree
    last_db=$db
}

catalogue_run "$files"
echo "running bench/catalog_json.py on the same files (pcgdump --json per file)" >&2
baseline=$(timed python3 "$source_dir/bench/catalog_json.py" "$pcgdump" "$work/json.db" "$last_tree")
read -r baseline_seconds baseline_kib <<<"$baseline"
ratio=$(calc '%.1f' "$baseline_seconds / $first_seconds")
printf '  --json and Python %7.2f s  %7.0f files/s                     peak %.1f MB\n' \
    "$baseline_seconds" "$(calc '%f' "$files / $baseline_seconds")" \
    "$(calc '%f' "$baseline_kib / 1024")"
verdict=$(awk "BEGIN { print ($ratio >= 15) ? \"met\" : \"missed\" }")
echo "  x$ratio the script's speed (target: at least 15): $verdict"
rm -rf "$work/json.db" "$last_tree"

if [ "${BENCH_LONG:-0}" = 1 ]; then
    rm -f "$last_db"
    catalogue_run "${BENCH_LONG_FILES:-100000}"
    echo "  the README's questions on it:"
    for question in \
        "SELECT count(*) FROM programs JOIN files USING (file_id) WHERE name LIKE '%brass%'" \
        "SELECT count(*) FROM (SELECT sha256 FROM shared_programs GROUP BY sha256)" \
        "SELECT count(*) FROM damaged_files" \
        "SELECT count(DISTINCT path) FROM program_paths WHERE osc1_vdf_cutoff = 99"; do
        start=$(date +%s.%N)
        sqlite3 "$last_db" "$question" >/dev/null
        printf '    %6.2f s  %s\n' "$(calc '%f' "$(date +%s.%N) - $start")" "$question"
    done
fi
