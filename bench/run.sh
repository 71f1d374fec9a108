#!/usr/bin/env bash
# The benchmark behind `make bench`: pcgdump against the tools a user would otherwise reach for.
#   1. throughput: bytes of report per second on a 64 MB and a 1.44 MB file, and of the JSON
#      document (--json) and the page (--html) of the 64 MB file, against the bytes per second
#      that xxd writes for the same file, each measured twice: with standard output to
#      /dev/null, and into a pipe read by a process that discards the bytes, as a pager or grep
#      reads it (the figure a user sees, and the one the targets are set on);
#   2. start-up: wall time of a run on the demo file, against cat's on the same file;
#   3. memory: peak resident set of a run on the demo, on the 64 MB file in each form, and on the
#      64 MB file through a pipe into "-", which the tool first copies into a temporary file (that
#      figure is the largest peak of the shell, cat and pcgdump together, so it bounds pcgdump's);
#   4. the comparison: time and peak resident set of pcgdump --diff on two 64 MB files;
#   5. pcgdump -r: the time it takes to turn the 64 MB file's JSON document (1.3 GB) back into the
#      file, from the document's file and through a pipe into "-", against the time xxd -r takes
#      to turn xxd's dump of the same file back, the same two ways, and its peak resident set;
#      and, for what an edit costs, the time from a copy of the document with a blank added in
#      every record, which -r then reads member by member instead of taking it whole.
#   6. pcgdump --set of one field of the 64 MB file, with -o and through standard output into a
#      file, against cp of the file, and its peak resident set;
#   7. the web page (BENCH_SITE, make web's folder): the report of the 1.44 MB file made in the
#      page in headless Chromium (bench/web_page.py), against the native tool's time on it, and
#      the folder's size, whole and gzipped;
#   8. the page in a browser: what the page (--html) of the demo and of the 1.44 MB file weighs
#      against the file, and the time headless Chromium takes to open it from disk, to its load
#      event (bench/html_open.py), where chromium is installed.
# Start-up and memory are measured with standard output to /dev/null, the comparison into a
# pipe. The commands take turns, round after round, so that a slow spell of the machine falls
# on all of them alike; each figure is the median of its rounds. A missed target is reported,
# not failed: the script fails only when a command does.
#
#   bench/run.sh BUILD_DIR      BUILD_DIR holds pcgdump, pcg_generate and time_runs
#
# BENCH_ROUNDS (7) sets the number of rounds, BENCH_SPAWNS (200) the runs of one start-up sample,
# BENCH_REVERT_ROUNDS (3) the rounds of pcgdump -r, whose runs take seconds each.
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: bench/run.sh BUILD_DIR" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."  # the source tree: the demo is run as examples/demo.pcg

rounds=${BENCH_ROUNDS:-7}
spawns=${BENCH_SPAWNS:-200}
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
# The same sections with random bytes for records: every code the tables do not hold, every
# sign, names of any bytes.
random=$work/64mb-random.pcg
head -c 88 "$big" >"$random"
head -c $(($(wc -c <"$big") - 88)) /dev/urandom >>"$random"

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

# Takes one sample of a measure: RUNS runs of the command, timed together, with its output to
# /dev/null, or into a pipe when WAY is "pipe": sample MEASURE RUNS [pipe] COMMAND...
sample()
{
    local measure=$1 runs=$2
    shift 2
    local way=()
    if [ "$1" = pipe ]; then
        way=(--pipe)
        shift
    fi
    local result t kib
    # The commands' messages and the timer's own come through here, ahead of its figures.
    result=$("$timer" "${way[@]}" "$runs" "$@" 2>&1) || fail "$result" "$@"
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

# The rows of the throughput table, in its order: throughput_labels holds each row's label,
# throughput_args its pcgdump arguments (joined by the unit separator), throughput_inputs its
# input file, which the row's rate is set against xxd's on.
throughput_labels=()
throughput_args=()
throughput_inputs=()
declare -A output_size  # bytes of output of a row, or of xxd on an input ("xxd FILE")

# Adds a row to the throughput table: pcgdump run with ARGS, whose last is the input file, is
# measured both ways in every round, as is xxd on that file. measure_throughput LABEL ARGS...
measure_throughput()
{
    local label=$1
    shift
    local IFS=$'\x1f'
    throughput_labels+=("$label")
    throughput_args+=("$*")
    throughput_inputs+=("${!#}")
}

measure_throughput "1.44 MB" "$floppy"
measure_throughput "64 MB" "$big"
measure_throughput "64 MB --json" --json "$big"
measure_throughput "64 MB --html" --html "$big"
measure_throughput "random" "$random"
measure_throughput "random --json" --json "$random"
measure_throughput "random --html" --html "$random"
target_row="64 MB"  # the row the report's throughput target is set on

# The runs of one throughput sample of an input: a single run of a small file is over in a few
# tens of ms, too short to time alone.
runs_for() { if [ "$(file_bytes "$1")" -lt 16777216 ]; then echo 10; else echo 1; fi; }

# Takes one round's samples of a command both ways: throughput_sample MEASURE RUNS COMMAND...
throughput_sample()
{
    local measure=$1 runs=$2
    shift 2
    sample "$measure null" "$runs" "$@"
    sample "$measure pipe" "$runs" pipe "$@"
}

echo "pcgdump benchmark of $(basename "$build")/pcgdump: $rounds rounds, medians"
echo "warming up" >&2
for ((row = 0; row < ${#throughput_labels[@]}; ++row)); do
    IFS=$'\x1f' read -ra args <<<"${throughput_args[row]}"
    input=${throughput_inputs[row]}
    output_size[${throughput_labels[row]}]=$(output_bytes "$pcgdump" "${args[@]}")
    [ -n "${output_size[xxd $input]:-}" ] || output_size[xxd $input]=$(output_bytes xxd "$input")
done
sample warm 1 "$pcgdump" "$demo"
sample warm 1 cat "$demo"

printf 'round' >&2
progress_open=1
for ((round = 1; round <= rounds; ++round)); do
    if [ "$progress_open" = 0 ]; then printf 'round' >&2; fi
    printf ' %d' "$round" >&2
    progress_open=1
    declare -A xxd_done=()
    for ((row = 0; row < ${#throughput_labels[@]}; ++row)); do
        IFS=$'\x1f' read -ra args <<<"${throughput_args[row]}"
        input=${throughput_inputs[row]}
        runs=$(runs_for "$input")
        throughput_sample "${throughput_labels[row]}" "$runs" "$pcgdump" "${args[@]}"
        if [ -z "${xxd_done[$input]:-}" ]; then
            throughput_sample "xxd $input" "$runs" xxd "$input"
            xxd_done[$input]=1
        fi
    done
    sample pcgdump_demo "$spawns" "$pcgdump" "$demo"
    sample memory_demo 1 "$pcgdump" "$demo"
    sample cat_demo "$spawns" cat "$demo"
    # shellcheck disable=SC2016  # the inner shell expands its own arguments
    sample pcgdump_pipe 1 sh -c 'cat "$1" | "$2" -' sh "$big" "$pcgdump"
done
end_progress

# The bytes of output per second of a measure, one way: rate MEASURE WAY.
rate() { calc '%.0f' "${output_size[$1]} / $(median "$1 $2")"; }

# A row's rate against xxd's on its input, one way: ratio ROW WAY.
ratio() { calc '%.2f' "$(rate "$1" "$2") / $(rate "xxd $3" "$2")"; }

# Rates in MB/s (MB = 2^20 bytes).
mb_per_s() { calc '%.1f' "$1 / 1048576"; }

echo
echo "Throughput: bytes of output per second (MB = 2^20 bytes), with stdout to /dev/null and"
echo "into a pipe whose reader discards the bytes; x: the rate against xxd's on the same file, the same way"
printf '  %-14s %10s %12s %12s %7s %12s %7s\n' run input output /dev/null x pipe x
for ((row = 0; row < ${#throughput_labels[@]}; ++row)); do
    label=${throughput_labels[row]}
    input=${throughput_inputs[row]}
    printf '  %-14s %8s B %10s B %7s MB/s %7s %7s MB/s %7s\n' "$label" "$(file_bytes "$input")" \
        "${output_size[$label]}" "$(mb_per_s "$(rate "$label" null)")" \
        "x$(ratio "$label" null "$input")" "$(mb_per_s "$(rate "$label" pipe)")" \
        "x$(ratio "$label" pipe "$input")"
done
declare -A xxd_shown=()
for ((row = 0; row < ${#throughput_labels[@]}; ++row)); do
    input=${throughput_inputs[row]}
    [ -z "${xxd_shown[$input]:-}" ] || continue
    xxd_shown[$input]=1
    printf '  %-14s %8s B %10s B %7s MB/s %7s %7s MB/s\n' "xxd $(basename "$input")" \
        "$(file_bytes "$input")" "${output_size[xxd $input]}" \
        "$(mb_per_s "$(rate "xxd $input" null)")" "" "$(mb_per_s "$(rate "xxd $input" pipe)")"
done
target_input=$big
throughput=$(ratio "$target_row" pipe "$target_input")
throughput_null=$(ratio "$target_row" null "$target_input")

echo
echo "Start-up: wall time of one run on $demo, stdout to /dev/null, $spawns runs a sample"
ms() { calc '%.3f' "$(median "$1") * 1000"; }
startup=$(calc '%.2f' "$(median pcgdump_demo) / $(median cat_demo)")
printf '  %-8s %8s ms   x%s\n' pcgdump "$(ms pcgdump_demo)" "$startup"
printf '  %-8s %8s ms\n' cat "$(ms cat_demo)"

echo
echo "Memory: peak resident set of one run of pcgdump, stdout to /dev/null (MB = 2^20 bytes)"
demo_kib=$(median_of "${peak_kib[memory_demo]}")
big_kib=$(median_of "${peak_kib[$target_row null]}")
mb() { calc '%.1f' "$1 / 1024"; }
growth=$(calc '%+.0f' "($big_kib - $demo_kib) * 100 / $demo_kib")
printf '  %-8s %6s MB\n' demo "$(mb "$demo_kib")"
printf '  %-8s %6s MB   %s%% against the demo\n' "$target_row" "$(mb "$big_kib")" "$growth"
json_kib=$(median_of "${peak_kib[64 MB --json null]}")
html_kib=$(median_of "${peak_kib[64 MB --html null]}")
pipe_kib=$(median_of "${peak_kib[pcgdump_pipe]}")
printf '  %-8s %6s MB   --json\n' "64 MB" "$(mb "$json_kib")"
printf '  %-8s %6s MB   --html\n' "64 MB" "$(mb "$html_kib")"
printf '  %-8s %6s MB   64 MB through a pipe into -, in %s s against %s s from the file\n' pipe \
    "$(mb "$pipe_kib")" "$(calc '%.2f' "$(median pcgdump_pipe)")" \
    "$(calc '%.2f' "$(median "$target_row null")")"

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
cmp_seconds=""
printf 'comparison round' >&2
for ((round = 1; round <= rounds; ++round)); do
    printf ' %d' "$round" >&2
    # Both into a pipe, as the throughput is measured: cmp -l must write to read on.
    result=$("$timer" --pipe --status 1 1 "$pcgdump" --diff "$big" "$changed" 2>&1) ||
        fail "$result" "$pcgdump" --diff "$big" "$changed"
    read -r t kib <<<"${result##*$'\n'}"
    diff_seconds+=" $t"
    diff_kib+=" $kib"
    # cmp -l reads both files whole, as the comparison does: plain cmp stops at the first byte
    # that differs, and so does cmp -l when its output goes to /dev/null.
    result=$("$timer" --pipe --status 1 1 cmp -l "$big" "$changed" 2>&1) ||
        fail "$result" cmp -l "$big" "$changed"
    read -r t kib <<<"${result##*$'\n'}"
    cmp_seconds+=" $t"
done
echo >&2
diff_t=$(median_of "$diff_seconds")
diff_peak=$(median_of "$diff_kib")
diff_ms=$(calc '%.1f' "$diff_t * 1000")
cmp_t=$(median_of "$cmp_seconds")
cmp_ms=$(calc '%.1f' "$cmp_t * 1000")
echo
echo "Comparison: pcgdump --diff on two 64 MB files, against cmp -l, both into a pipe"
printf '  %-8s %8s ms %8s MB/s %6s MB\n' "64 MB" "$diff_ms" \
    "$(calc '%.1f' "2 * $(file_bytes "$big") / $diff_t / 1048576")" "$(mb "$diff_peak")"
printf '  %-8s %8s ms %8s MB/s\n' "cmp -l" "$cmp_ms" \
    "$(calc '%.1f' "2 * $(file_bytes "$big") / $cmp_t / 1048576")"

# ---- Turning a document back into the file ------------------------------------------------------
# pcgdump -r of the 64 MB file's document, and xxd -r of xxd's dump of the same file, each from
# its file and through a pipe that cat fills, output to /dev/null; the times are for the same
# PCG file, so that the ratio is one of time. The pipe's peak is the largest of the shell, cat
# and the tool together.
revert_rounds=${BENCH_REVERT_ROUNDS:-3}
bigdoc=$work/64mb.json
bigxxd=$work/64mb.xxd
bigedited=$work/64mb-edited.json
bigvalues=$work/64mb-values.json
"$pcgdump" --json "$big" >"$bigdoc" || fail "" "$pcgdump" --json "$big"
xxd "$big" >"$bigxxd"
# A blank behind each record's opening brace: the same file, in a text --json does not write.
sed 's/^\( *{"index":\)/\1 /' "$bigdoc" >"$bigedited"
for doc in "$bigdoc" "$bigedited"; do
    "$pcgdump" -r "$doc" | cmp -s - "$big" || fail "the document does not give the file back" \
        "$pcgdump" -r "$doc"
done
# A value edited in every record, as a script edits one: a number set in every program (its
# mg_freq) and every drum entry (its level_offset), and the first letter of every name record's
# name written in small letters. Another file, of the same size.
sed -E '/"kind":/ s/("mg_freq":)[0-9-]+/\150/; s/("level_offset":)[0-9-]+/\1-7/;
        /"kind":/! s/("name":")([A-Z])/\1\L\2/' "$bigdoc" >"$bigvalues"
"$pcgdump" -r "$bigvalues" >/dev/null || fail "" "$pcgdump" -r "$bigvalues"
printf 'pcgdump -r round' >&2
progress_open=1
for ((round = 1; round <= revert_rounds; ++round)); do
    printf ' %d' "$round" >&2
    sample revert_file 1 "$pcgdump" -r "$bigdoc"
    sample revert_edited 1 "$pcgdump" -r "$bigedited"
    sample revert_values 1 "$pcgdump" -r "$bigvalues"
    # shellcheck disable=SC2016  # the inner shells expand their own arguments
    sample revert_pipe 1 sh -c 'cat "$1" | "$2" -r -' sh "$bigdoc" "$pcgdump"
    sample xxd_r_file 1 xxd -r "$bigxxd"
    # shellcheck disable=SC2016
    sample xxd_r_pipe 1 sh -c 'cat "$1" | xxd -r' sh "$bigxxd"
done
end_progress
revert_kib=$(median_of "${peak_kib[revert_file]}")
revert_pipe_kib=$(median_of "${peak_kib[revert_pipe]}")
revert_x_file=$(calc '%.2f' "$(median xxd_r_file) / $(median revert_file)")
revert_x_pipe=$(calc '%.2f' "$(median xxd_r_pipe) / $(median revert_pipe)")
revert_x_values=$(calc '%.2f' "$(median xxd_r_file) / $(median revert_values)")
echo
echo "pcgdump -r of the 64 MB file's document ($(file_bytes "$bigdoc") B), against xxd -r of its"
echo "dump ($(file_bytes "$bigxxd") B); x: xxd -r's time over pcgdump -r's, for the same file"
printf '  %-22s %8s s %8s MB/s of JSON %6s MB   x%s\n' "pcgdump -r FILE" \
    "$(calc '%.2f' "$(median revert_file)")" \
    "$(calc '%.1f' "$(file_bytes "$bigdoc") / $(median revert_file) / 1048576")" \
    "$(mb "$revert_kib")" "$revert_x_file"
printf '  %-22s %8s s %8s MB/s of JSON %6s MB   x%s\n' "cat FILE | pcgdump -r -" \
    "$(calc '%.2f' "$(median revert_pipe)")" \
    "$(calc '%.1f' "$(file_bytes "$bigdoc") / $(median revert_pipe) / 1048576")" \
    "$(mb "$revert_pipe_kib")" "$revert_x_pipe"
printf '  %-22s %8s s %8s MB/s of JSON %6s MB   x%s\n' "a blank in every record" \
    "$(calc '%.2f' "$(median revert_edited)")" \
    "$(calc '%.1f' "$(file_bytes "$bigedited") / $(median revert_edited) / 1048576")" \
    "$(mb "$(median_of "${peak_kib[revert_edited]}")")" \
    "$(calc '%.2f' "$(median xxd_r_file) / $(median revert_edited)")"
printf '  %-22s %8s s %8s MB/s of JSON %6s MB   x%s\n' "a value in every record" \
    "$(calc '%.2f' "$(median revert_values)")" \
    "$(calc '%.1f' "$(file_bytes "$bigvalues") / $(median revert_values) / 1048576")" \
    "$(mb "$(median_of "${peak_kib[revert_values]}")")" \
    "$(calc '%.2f' "$(median xxd_r_file) / $(median revert_values)")"
printf '  %-22s %8s s\n' "xxd -r FILE" "$(calc '%.2f' "$(median xxd_r_file)")"
printf '  %-22s %8s s\n' "cat FILE | xxd -r" "$(calc '%.2f' "$(median xxd_r_pipe)")"

# ---- Edits on the command line ----------------------------------------------------------------
# pcgdump --set of one field of the 64 MB file, into a file with -o (written whole beside it and
# renamed over it, its bytes on the disk first) and through standard output into a file, against
# cp of the same file; both run under a shell that removes the copy first, so that each writes a
# new file.
edited=$work/64mb-edited.pcg
"$pcgdump" --set D23.osc1.vdf_cutoff=60 -o "$edited" "$big" || fail "" "$pcgdump" --set
[ "$(cmp -l "$big" "$edited" | wc -l)" -eq 1 ] || fail "--set changed more than one byte" \
    "$pcgdump" --set D23.osc1.vdf_cutoff=60 -o "$edited" "$big"
printf 'pcgdump --set round' >&2
progress_open=1
for ((round = 1; round <= rounds; ++round)); do
    printf ' %d' "$round" >&2
    # shellcheck disable=SC2016  # the inner shells expand their own arguments
    sample set_file 1 sh -c 'rm -f "$3"; "$1" --set D23.osc1.vdf_cutoff=60 -o "$3" "$2"' sh \
        "$pcgdump" "$big" "$edited"
    # shellcheck disable=SC2016
    sample set_stdout 1 sh -c 'rm -f "$3"; "$1" --set D23.osc1.vdf_cutoff=60 "$2" >"$3"' sh \
        "$pcgdump" "$big" "$edited"
    # shellcheck disable=SC2016
    sample cp_file 1 sh -c 'rm -f "$2"; cp "$1" "$2"' sh "$big" "$edited"
done
end_progress
rm -f "$edited"
set_x=$(calc '%.2f' "$(median set_file) / $(median cp_file)")
set_stdout_x=$(calc '%.2f' "$(median set_stdout) / $(median cp_file)")
set_kib=$(median_of "${peak_kib[set_file]}")
echo
echo "pcgdump --set of one field of the 64 MB file, against cp of the file; x: its time over cp's"
printf '  %-26s %8s s %6s MB   x%s\n' "--set ... -o OUT FILE" \
    "$(calc '%.3f' "$(median set_file)")" "$(mb "$set_kib")" "$set_x"
printf '  %-26s %8s s %6s MB   x%s\n' "--set ... FILE >OUT" \
    "$(calc '%.3f' "$(median set_stdout)")" "$(mb "$(median_of "${peak_kib[set_stdout]}")")" \
    "$set_stdout_x"
printf '  %-26s %8s s\n' "cp FILE OUT" "$(calc '%.3f' "$(median cp_file)")"

json_pipe=$(ratio "64 MB --json" pipe "$big")
json_null=$(ratio "64 MB --json" null "$big")
html_pipe=$(ratio "64 MB --html" pipe "$big")
html_null=$(ratio "64 MB --html" null "$big")
random_pipe=$(ratio "random" pipe "$random")
random_json=$(ratio "random --json" pipe "$random")
random_html=$(ratio "random --html" pipe "$random")

# ---- The web page ----------------------------------------------------------------------------
# The report of the 1.44 MB file in the page, the first time and the median of the times after,
# from the request to the bytes in the page's hands, against the native tool's median time of
# one run on the same file with stdout to /dev/null (the quicker of its two ways).
web_summary=""
if [ -n "${BENCH_SITE:-}" ]; then
    echo "web page: the report of the 1.44 MB file in headless Chromium" >&2
    result=$(python3 bench/web_page.py "$BENCH_SITE" "$floppy" 2>&1) ||
        fail "$result" bench/web_page.py "$BENCH_SITE" "$floppy"
    read -r _ web_first _ web_later _ web_run _ web_main _ web_wait _ web_size _ web_gzip \
        <<<"${result##*$'\n'}"
    native_ms=$(calc '%.2f' "$(median "1.44 MB null") * 1000")
    native_pipe_ms=$(calc '%.2f' "$(median "1.44 MB pipe") * 1000")
    web_ratio=$(calc '%.2f' "$web_first / $native_ms")
    web_later_ratio=$(calc '%.2f' "$web_later / $native_ms")
    echo
    echo "Web page: the report of the 1.44 MB file in headless Chromium, in the page's hands (ms),"
    echo "against the native tool's run on the same file; KB = 2^10 bytes"
    printf '  %-22s %8s ms   x%s native\n' "first file" "$web_first" "$web_ratio"
    printf '  %-22s %8s ms   x%s native (of that, the worker %s ms, main %s ms)\n' \
        "later files, median" "$web_later" "$web_later_ratio" "$web_run" "$web_main"
    printf '  %-22s %8s ms   (%s ms into a pipe)\n' "native, /dev/null" "$native_ms" "$native_pipe_ms"
    printf '  %-22s %8s ms   the longest the page took to answer while it worked\n' \
        responsiveness "$web_wait"
    printf '  %-22s %8s KB   %s KB gzipped\n' "the folder" "$(calc '%.0f' "$web_size / 1024")" \
        "$(calc '%.0f' "$web_gzip / 1024")"
    web_summary="web x$web_ratio native first, x$web_later_ratio later |"
    web_summary+=" folder $(calc '%.0f' "$web_size / 1024") KB, $(calc '%.0f' "$web_gzip / 1024") KB gzipped"
fi

# ---- The page in a browser ------------------------------------------------------------------
# The weight of the demo's page and of the 1.44 MB file's against the file, and the median time
# Chromium takes to open each from disk, to the load event.
page_summary=""
echo "the page: the demo's and the 1.44 MB file's, opened in headless Chromium" >&2
result=$(python3 bench/html_open.py "$pcgdump" "$demo" "$floppy" "$work" 2>&1) ||
    fail "$result" bench/html_open.py "$pcgdump" "$demo" "$floppy" "$work"
if [ "${result##*$'\n'}" != SKIPPED ]; then
    read -r _ demo_file demo_page demo_open _ floppy_file floppy_page floppy_open \
        <<<"${result##*$'\n'}"
    demo_weight=$(calc '%.1f' "$demo_page / $demo_file")
    floppy_weight=$(calc '%.1f' "$floppy_page / $floppy_file")
    echo
    echo "The page (--html) in headless Chromium: its weight against the file, and the time to"
    echo "open it from disk, to the load event (median of 5)"
    printf '  %-8s %10s B of page for %8s B, x%-5s %8s ms\n' demo "$demo_page" "$demo_file" \
        "$demo_weight" "$demo_open"
    printf '  %-8s %10s B of page for %8s B, x%-5s %8s ms\n' "1.44 MB" "$floppy_page" \
        "$floppy_file" "$floppy_weight" "$floppy_open"
    page_summary="page x$demo_weight the demo, x$floppy_weight the 1.44 MB file, which opens in $floppy_open ms"
else
    echo
    echo "The page in a browser: SKIPPED, chromium is not installed (.ci/install-deps installs it)"
fi

echo
echo "Targets"
printf '  %-11s %-41s %s\n' throughput "at least x8 xxd's, 64 MB, through a pipe" \
    "$(verdict "$throughput >= 8")"
printf '  %-11s %-41s %s\n' start-up "at most x1.1 cat's" "$(verdict "$startup <= 1.1")"
printf '  %-11s %-41s %s\n' memory "under 4 MB, 64 MB within 10%, pipe too" \
    "$(verdict "$memory_ok")"
printf '  %-11s %-41s %s\n' random "at least x6 xxd's, random records, a pipe" \
    "$(verdict "$random_pipe >= 6")"
printf '  %-11s %-41s %s\n' --json "at least x5 xxd's through a pipe, 4 MB" \
    "$(verdict "$json_pipe >= 5 && $random_json >= 5 && $json_kib < 4096")"
printf '  %-11s %-41s %s\n' --html "at least x4 xxd's through a pipe, 4 MB" \
    "$(verdict "$html_pipe >= 4 && $random_html >= 4 && $html_kib < 4096")"
printf '  %-11s %-41s %s\n' --diff "under 4 MB, as fast as cmp -l, 64 MB" \
    "$(verdict "$diff_peak < 4096 && $diff_t <= $cmp_t")"
printf '  %-11s %-41s %s\n' -r "as fast as xxd -r both ways, under 16 MB" \
    "$(verdict "$revert_x_file >= 1 && $revert_x_pipe >= 1 && $revert_kib < 16384 && $revert_pipe_kib < 16384")"
printf '  %-11s %-41s %s\n' "-r edited" "as fast as xxd -r, a value in every record" \
    "$(verdict "$revert_x_values >= 1")"
printf '  %-11s %-41s %s\n' --set "at most x2 cp's, 64 MB, -o and stdout" \
    "$(verdict "$set_x <= 2 && $set_stdout_x <= 2")"
if [ -n "$page_summary" ]; then
    printf '  %-11s %-41s %s\n' "page" "at most x20 the file, the demo" \
        "$(verdict "$demo_weight <= 20")"
    printf '  %-11s %-41s %s\n' "page open" "within 3 s in Chromium, 1.44 MB" \
        "$(verdict "$floppy_open <= 3000")"
fi
if [ -n "$web_summary" ]; then
    printf '  %-11s %-41s %s\n' "web page" "the first file within x2 native, 1.44 MB" \
        "$(verdict "$web_ratio <= 2")"
    printf '  %-11s %-41s %s\n' "web folder" "under 1.5 MB" "$(verdict "$web_size < 1572864")"
fi
echo
echo "json x$json_pipe xxd (x$json_null to /dev/null), $(mb "$json_kib") MB |" \
    "html x$html_pipe xxd (x$html_null), $(mb "$html_kib") MB | diff $diff_ms ms" \
    "(cmp -l $cmp_ms ms), $(mb "$diff_peak") MB"
echo "random records: report x$random_pipe xxd, json x$random_json, html x$random_html, through a pipe"
echo "-r x$revert_x_file xxd -r from the file, x$revert_x_pipe through a pipe, $(mb "$revert_kib") MB, x$revert_x_values with a value edited in every record"
echo "--set x$set_x cp with -o, x$set_stdout_x through standard output, $(mb "$set_kib") MB"
echo "throughput x$throughput xxd through a pipe (x$throughput_null to /dev/null) |" \
    "start-up x$startup cat | memory $(mb "$demo_kib") MB demo, $(mb "$big_kib") MB 64 MB ($growth%)," \
    "$(mb "$pipe_kib") MB pipe"
if [ -n "$page_summary" ]; then echo "$page_summary"; fi
if [ -n "$web_summary" ]; then echo "$web_summary"; fi
