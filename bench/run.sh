#!/usr/bin/env bash
# The benchmark behind `make bench`: pcgdump against the tools a user would otherwise reach for.
#   1. throughput: bytes of report per second on a 64 MB and a 1.44 MB file, against the bytes
#      per second that xxd writes for the same file;
#   2. start-up: wall time of a run on the demo file, against cat's on the same file;
#   3. memory: peak resident set of a run on the demo, on the 64 MB file, and on the 64 MB file
#      through a pipe into "-", which the tool first copies into a temporary file; the last
#      figure is the largest peak of the shell, cat and pcgdump together, so it bounds pcgdump's;
#   4. the JSON document (--json) on the 64 MB file: its bytes per second against xxd's, and its
#      peak resident set.
#   5. the comparison: time and peak resident set of pcgdump --diff on two 64 MB files.
# Every command's standard output goes to /dev/null. The commands take turns, round after round,
# so that a slow spell of the machine falls on all of them alike; each figure is the median of
# its rounds. A missed target is reported, not failed: the script fails only when a command does.
#
#   bench/run.sh BUILD_DIR      BUILD_DIR holds pcgdump, pcg_generate and time_runs
#
# BENCH_ROUNDS (7) sets the number of rounds, BENCH_SPAWNS (200) the runs of one start-up sample.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: bench/run.sh BUILD_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."  # the source tree: the demo is run as examples/demo.pcg

rounds=${BENCH_ROUNDS:-7}
spawns=${BENCH_SPAWNS:-200}
floppy_runs=10  # runs of one 1.44 MB sample: a single run is over in a few tens of ms
pcgdump=$build/pcgdump
timer=$build/time_runs
demo=examples/demo.pcg

if ! command -v xxd >/dev/null; then
    echo "bench: xxd is needed as the measure of throughput (Debian: apt-get install xxd)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
floppy=$work/floppy.pcg
big=$work/64mb.pcg
"$build/pcg_generate" --size 1474560 "$floppy"
"$build/pcg_generate" --size 67108864 "$big"

progress_open=0  # 1 while a line of progress on standard error waits for its end

# Ends a line of progress that is still open.
end_progress()
{
    if [ "$progress_open" = 1 ]; then echo >&2; fi
    progress_open=0
}

# Ends the run on a command that failed, with what it said: fail MESSAGE COMMAND...
fail()
{
    local message=$1
    shift
    end_progress
    printf '%s%sbench: %s failed\n' "$message" "${message:+$'\n'}" "$*" >&2
    exit 1
}

# The size of a file, or of what a command writes, in bytes; the latter also brings the input
# into the page cache before any run is timed.
file_bytes() { wc -c <"$1" | tr -d ' '; }
output_bytes()
{
    local bytes
    bytes=$("$@" | wc -c) || fail "" "$@"
    echo $((bytes))
}

# Per measure, a list of its samples: the seconds of one run, and the peak resident set in KiB
# (of a single run; over many runs the largest peak drifts up with the address-space layout that
# each run draws).
declare -A seconds
declare -A peak_kib

# Takes one sample of a measure: RUNS runs of the command, timed together.
sample()
{
    local measure=$1 runs=$2
    shift 2
    local result t kib
    # The commands' messages and the timer's own come through here, ahead of its figures.
    result=$("$timer" "$runs" "$@" 2>&1) || fail "$result" "$@"
    if [[ $result == *$'\n'* ]]; then
        end_progress
        printf '%s\n' "${result%$'\n'*}" >&2
    fi
    read -r t kib <<<"${result##*$'\n'}"
    seconds[$measure]+=" $t"
    peak_kib[$measure]+=" $kib"
}

# The median of a list of numbers.
median_of()
{
    # shellcheck disable=SC2086  # the list splits into its numbers on purpose
    printf '%s\n' $1 | sort -g |
        awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# The median seconds of one run of a measure.
median() { median_of "${seconds[$1]}"; }

# Arithmetic on decimals: calc 'FORMAT' 'EXPRESSION'.
calc() { awk "BEGIN { printf \"$1\", $2 }"; }

echo "pcgdump benchmark of $(basename "$build")/pcgdump: $rounds rounds, medians"
echo "warming up" >&2
report_big=$(output_bytes "$pcgdump" "$big")
json_big=$(output_bytes "$pcgdump" --json "$big")
xxd_big=$(output_bytes xxd "$big")
report_floppy=$(output_bytes "$pcgdump" "$floppy")
xxd_floppy=$(output_bytes xxd "$floppy")
sample warm 1 "$pcgdump" "$demo"
sample warm 1 cat "$demo"

printf 'round' >&2
progress_open=1
for ((round = 1; round <= rounds; ++round)); do
    if [ "$progress_open" = 0 ]; then printf 'round' >&2; fi
    printf ' %d' "$round" >&2
    progress_open=1
    sample pcgdump_big 1 "$pcgdump" "$big"
    sample xxd_big 1 xxd "$big"
    sample json_big 1 "$pcgdump" --json "$big"
    sample pcgdump_floppy "$floppy_runs" "$pcgdump" "$floppy"
    sample xxd_floppy "$floppy_runs" xxd "$floppy"
    sample pcgdump_demo "$spawns" "$pcgdump" "$demo"
    sample memory_demo 1 "$pcgdump" "$demo"
    # shellcheck disable=SC2016  # the inner shell expands its own arguments
    sample pcgdump_pipe 1 sh -c 'cat "$1" | "$2" -' sh "$big" "$pcgdump"
    sample cat_demo "$spawns" cat "$demo"
done
end_progress

# The bytes of output per second of a measure: rate BYTES MEASURE.
rate() { calc '%.0f' "$1 / $(median "$2")"; }

# One input's row: its size, the report's size and rate, xxd's, and the ratio of the two rates
# (rates in MB/s, MB = 2^20 bytes).
throughput_row()
{
    local label=$1 name=$2 input=$3 report=$4 dump=$5
    local ours theirs
    ours=$(rate "$report" "pcgdump_$name")
    theirs=$(rate "$dump" "xxd_$name")
    printf '  %-8s %10s B %11s B %8s MB/s %11s B %8s MB/s   x%s\n' \
        "$label" "$(file_bytes "$input")" "$report" "$(calc '%.1f' "$ours / 1048576")" \
        "$dump" "$(calc '%.1f' "$theirs / 1048576")" "$(calc '%.2f' "$ours / $theirs")"
}

echo
echo "Throughput: bytes of output per second, stdout to /dev/null"
printf '  %-8s %12s %13s %13s %13s %13s   %s\n' \
    file size report pcgdump "xxd output" xxd pcgdump/xxd
throughput_row "1.44 MB" floppy "$floppy" "$report_floppy" "$xxd_floppy"
throughput_row "64 MB" big "$big" "$report_big" "$xxd_big"
throughput=$(calc '%.2f' "$(rate "$report_big" pcgdump_big) / $(rate "$xxd_big" xxd_big)")

echo
echo "JSON: bytes of --json output per second on the 64 MB file, stdout to /dev/null"
json_rate=$(rate "$json_big" json_big)
json_throughput=$(calc '%.2f' "$json_rate / $(rate "$xxd_big" xxd_big)")
printf '  %-8s %10s B %11s B %8s MB/s   x%s xxd\n' "64 MB" "$(file_bytes "$big")" "$json_big" \
    "$(calc '%.1f' "$json_rate / 1048576")" "$json_throughput"

echo
echo "Start-up: wall time of one run on $demo, stdout to /dev/null, $spawns runs a sample"
ms() { calc '%.3f' "$(median "$1") * 1000"; }
startup=$(calc '%.2f' "$(median pcgdump_demo) / $(median cat_demo)")
printf '  %-8s %8s ms   x%s\n' pcgdump "$(ms pcgdump_demo)" "$startup"
printf '  %-8s %8s ms\n' cat "$(ms cat_demo)"

echo
echo "Memory: peak resident set of one run of pcgdump (MB = 2^20 bytes)"
demo_kib=$(median_of "${peak_kib[memory_demo]}")
big_kib=$(median_of "${peak_kib[pcgdump_big]}")
mb() { calc '%.1f' "$1 / 1024"; }
growth=$(calc '%+.0f' "($big_kib - $demo_kib) * 100 / $demo_kib")
printf '  %-8s %6s MB\n' demo "$(mb "$demo_kib")"
printf '  %-8s %6s MB   %s%% against the demo\n' "64 MB" "$(mb "$big_kib")" "$growth"
pipe_kib=$(median_of "${peak_kib[pcgdump_pipe]}")
printf '  %-8s %6s MB   64 MB through a pipe, in %s s against %s s from the file\n' pipe \
    "$(mb "$pipe_kib")" "$(calc '%.2f' "$(median pcgdump_pipe)")" \
    "$(calc '%.2f' "$(median pcgdump_big)")"
json_kib=$(median_of "${peak_kib[json_big]}")
printf '  %-8s %6s MB   --json\n' "64 MB" "$(mb "$json_kib")"

# Whether a figure meets its target: verdict CONDITION (an awk expression).
verdict() { awk "BEGIN { print ($1) ? \"met\" : \"missed\" }"; }
memory_ok="$demo_kib < 4096 && $big_kib < 4096 && $pipe_kib < 4096"
memory_ok+=" && ($big_kib - $demo_kib) * 10 <= $demo_kib && ($demo_kib - $big_kib) * 10 <= $demo_kib"

# ---- The comparison of two files ------------------------------------------------------------
# pcgdump --diff on the 64 MB file and a copy with one byte set in each of its MiB after the
# first: both files read whole, record by record, and some sixty changes printed. Wall time
# and peak resident set of one run, the median of the rounds; the rate counts the bytes of both
# files. The comparison answers 1, as it does for files that differ.
changed=$work/64mb-changed.pcg
cp "$big" "$changed"
for ((mib = 1; mib < 64; ++mib)); do
    printf '\x5a' | dd of="$changed" bs=1 seek=$((mib * 1048576 + 4099)) conv=notrunc status=none
done
diff_seconds=""
diff_kib=""
printf 'comparison round' >&2
for ((round = 1; round <= rounds; ++round)); do
    printf ' %d' "$round" >&2
    result=$("$timer" --status 1 1 "$pcgdump" --diff "$big" "$changed" 2>&1) ||
        fail "$result" "$pcgdump" --diff "$big" "$changed"
    read -r t kib <<<"${result##*$'\n'}"
    diff_seconds+=" $t"
    diff_kib+=" $kib"
done
echo >&2
diff_t=$(median_of "$diff_seconds")
diff_peak=$(median_of "$diff_kib")
echo
echo "Comparison: pcgdump --diff on two 64 MB files, stdout to /dev/null"
printf '  %-8s %8s ms %8s MB/s %6s MB   peak memory under 4 MB: %s\n' "64 MB" \
    "$(calc '%.1f' "$diff_t * 1000")" \
    "$(calc '%.1f' "2 * $(file_bytes "$big") / $diff_t / 1048576")" \
    "$(calc '%.1f' "$diff_peak / 1024")" "$(verdict "$diff_peak < 4096")"

echo
echo "Targets"
printf '  %-11s %-30s %s\n' throughput "at least x4 xxd's" "$(verdict "$throughput >= 4")"
printf '  %-11s %-30s %s\n' start-up "at most x1.2 cat's" "$(verdict "$startup <= 1.2")"
printf '  %-11s %-30s %s\n' memory "under 4 MB, 64 MB within 10%" "$(verdict "$memory_ok")"
printf '  %-11s %-30s %s\n' "json speed" "at least x2 xxd's" "$(verdict "$json_throughput >= 2")"
printf '  %-11s %-30s %s\n' "json memory" "under 4 MB on 64 MB" "$(verdict "$json_kib < 4096")"
echo
echo "throughput x$throughput xxd | start-up x$startup cat |" \
    "memory $(mb "$demo_kib") MB demo, $(mb "$big_kib") MB 64 MB ($growth%)," \
    "$(mb "$pipe_kib") MB 64 MB pipe | json x$json_throughput xxd, $(mb "$json_kib") MB"

# ---- The page -----------------------------------------------------------------------------------
# pcgdump --html on the 64 MB file: bytes of page per second against xxd's bytes per second on the
# same file, the two taking turns over rounds of their own, and the page's peak resident set.
echo
echo "The page: pcgdump --html on the 64 MB file, stdout to /dev/null, $rounds rounds"
echo "warming up the page" >&2
page_big=$(output_bytes "$pcgdump" --html "$big")
printf 'page round' >&2
progress_open=1
for ((round = 1; round <= rounds; ++round)); do
    printf ' %d' "$round" >&2
    sample page_big 1 "$pcgdump" --html "$big"
    sample xxd_page 1 xxd "$big"
done
end_progress
page_rate=$(rate "$page_big" page_big)
page_xxd_rate=$(rate "$xxd_big" xxd_page)
page_ratio=$(calc '%.2f' "$page_rate / $page_xxd_rate")
page_kib=$(median_of "${peak_kib[page_big]}")
printf '  %-8s %12s B %8s MB/s   xxd %8s MB/s   x%s\n' page "$page_big" \
    "$(calc '%.1f' "$page_rate / 1048576")" "$(calc '%.1f' "$page_xxd_rate / 1048576")" "$page_ratio"
printf '  %-8s %6s MB peak resident set\n' memory "$(mb "$page_kib")"
printf '  %-11s %-30s %s\n' throughput "at least x1 xxd's" "$(verdict "$page_ratio >= 1")"
printf '  %-11s %-30s %s\n' memory "under 4 MB" "$(verdict "$page_kib < 4096")"
echo "page x$page_ratio xxd | memory $(mb "$page_kib") MB on the 64 MB file"
