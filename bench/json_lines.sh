#!/usr/bin/env bash
# The benchmark of --json of many files, which `make bench` runs after bench/run.sh: one run of
# `pcgdump --json` over 10,000 generated files of the demo's size (copies of the demo, each with
# a first name of its own), a document to a line, against `pcgdump --json` of one 64 MB file,
# both through a pipe whose reader discards the bytes. The figure is the bytes of output per
# second; the target is that the run over many files writes at least as many a second as the
# one over the large file, so that a file's opening, its header check and its closing cost
# next to nothing. It also quotes the peak resident set of each run.
#
#   bench/json_lines.sh BUILD_DIR      BUILD_DIR holds pcgdump, pcg_generate and time_runs
#
# BENCH_JSON_FILES (10000) sets the number of files, BENCH_ROUNDS (7) the rounds; each figure
# is the median of its rounds, the two runs taking turns.
set -euo pipefail

build=$(cd "$1" && pwd)
pcgdump=$build/pcgdump
timer=$build/time_runs
files=${BENCH_JSON_FILES:-10000}
rounds=${BENCH_ROUNDS:-7}

if ! command -v python3 >/dev/null; then
    echo "bench: the benchmark of --json of many files needs python3; it is skipped" >&2
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-json-lines-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

"$build/pcg_generate" demo.pcg
"$build/pcg_generate" --size 67108864 big.pcg
python3 - demo.pcg "$files" <<'EOF'
import os
import sys

demo, count = sys.argv[1], int(sys.argv[2])
data = bytearray(open(demo, "rb").read())
names = int.from_bytes(data[24:28], "little")
for i in range(count):
    data[names:names + 10] = f"Bank{i:06d}".encode()
    shelf = f"s{i // 100:03d}"
    os.makedirs(shelf, exist_ok=True)
    with open(os.path.join(shelf, f"b{i:05d}.pcg"), "wb") as f:
        f.write(data)
EOF
many=(s*/b*.pcg)
[ "${#many[@]}" = "$files" ] || { echo "bench: made ${#many[@]} files, not $files" >&2; exit 1; }

many_bytes=$("$pcgdump" --json "${many[@]}" | wc -c)
big_bytes=$("$pcgdump" --json big.pcg | wc -c)
lines=$("$pcgdump" --json "${many[@]}" | wc -l)
[ "$lines" = "$files" ] || { echo "bench: $lines lines for $files files" >&2; exit 1; }

many_seconds=()
big_seconds=()
many_kib=0
big_kib=0
printf 'json lines: round' >&2
for ((round = 1; round <= rounds; ++round)); do
    printf ' %d' "$round" >&2
    read -r seconds kib < <("$timer" --pipe 1 "$pcgdump" --json "${many[@]}")
    many_seconds+=("$seconds")
    ((kib > many_kib)) && many_kib=$kib
    read -r seconds kib < <("$timer" --pipe 1 "$pcgdump" --json big.pcg)
    big_seconds+=("$seconds")
    ((kib > big_kib)) && big_kib=$kib
done
echo >&2

median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

many_median=$(median "${many_seconds[@]}")
big_median=$(median "${big_seconds[@]}")
many_rate=$(calc '%.1f' "$many_bytes / $many_median / 1048576")
big_rate=$(calc '%.1f' "$big_bytes / $big_median / 1048576")
ratio=$(calc '%.2f' "($many_bytes / $many_median) / ($big_bytes / $big_median)")
met=$(awk "BEGIN { print ($ratio >= 1) ? \"met\" : \"missed\" }")

echo
echo "--json of many files: bytes of output per second through a pipe (MB = 2^20 bytes), $rounds rounds, medians"
printf '  %-28s %12s B %9s s %8s MB/s  peak %5s MB\n' "$files files of $(wc -c <demo.pcg) bytes" \
    "$many_bytes" "$many_median" "$many_rate" "$(calc '%.1f' "$many_kib / 1024")"
printf '  %-28s %12s B %9s s %8s MB/s  peak %5s MB\n' "one file of $(wc -c <big.pcg) bytes" \
    "$big_bytes" "$big_median" "$big_rate" "$(calc '%.1f' "$big_kib / 1024")"
echo "  x$ratio the large file's rate (target: at least 1): $met"
