#!/usr/bin/env bash
# Runs every fuzz target of the build's list (fuzz/fuzz_targets.cmake, written into the build as
# fuzz/fuzz_targets.txt), each for the given number of seconds, from its regression corpus, with
# the dictionary; the targets that read PCG files also from seeds that the project's generator
# makes, and the reading of documents from their JSON documents. New corpus entries and any
# finding go to a scratch directory in the build directory, never into the repository. Fails on
# any finding: a crash, a sanitizer report, a leak, a timeout or a broken check.
#
#   fuzz/run_fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$build/fuzz-run
seeds=$work/seeds
list=$build/fuzz/fuzz_targets.txt

if [ ! -s "$list" ]; then
    echo "run_fuzzers.sh: $list is missing: configure the build with -DPCGDUMP_FUZZ=ON" >&2
    exit 1
fi

rm -rf "$seeds" "$seeds-documents"
mkdir -p "$seeds" "$seeds-documents" "$work/artifacts"

# The demo, an empty report, and small files around the boundaries the listings know: a line
# of four names, a kit of 60 drums, the 64 normal programs and the two drum programs.
"$build/pcg_generate" "$seeds/demo.pcg"
"$build/pcg_generate" --counts 0 0 0 "$seeds/header-only.pcg"
"$build/pcg_generate" --counts 3 1 1 "$seeds/one-of-each.pcg"
"$build/pcg_generate" --counts 5 61 2 "$seeds/two-kits.pcg"
"$build/pcg_generate" --counts 66 0 66 "$seeds/drum-programs.pcg"

# The documents of the regression corpus and of the seeds seed the reading of documents (the
# corpus "documents"); a file that is no PCG file has none.
for file in "$root"/fuzz/regression/dump/*.pcg "$seeds"/*.pcg; do
    document=$seeds-documents/$(basename "$file" .pcg).json
    "$build/pcgdump" --json "$file" >"$document" 2>/dev/null || [ -s "$document" ] ||
        rm -f "$document"
    # The same document with blanks between its records' tokens, which -r takes whole too.
    [ ! -s "$document" ] ||
        sed 's/^\( *{"index":\)/\1 /; s/,"/,\n "/g' "$document" >"${document%.json}-spread.json"
done

status=0
while read -r target corpus; do
    [ -n "$target" ] || continue
    mkdir -p "$work/corpus/$target"
    corpora=("$work/corpus/$target")
    case $corpus in
    documents) corpora+=("$seeds-documents") ;;
    dump) corpora+=("$root/fuzz/regression/dump" "$seeds") ;;
    *) corpora+=("$root/fuzz/regression/$corpus") ;;
    esac
    echo "== ${target}_fuzzer, ${seconds} s"
    # Standard error of the code under test is closed (the tool's own messages would flood
    # the log); libFuzzer and the sanitizers report on a copy of it.
    if ! "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 \
        -dict="$root/fuzz/pcg.dict" -close_fd_mask=2 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/$target-" "${corpora[@]}" 2>"$work/$target.log" \
        </dev/null; then
        tail -n 60 "$work/$target.log"
        echo "== ${target}_fuzzer: FINDING; the input is in $work/artifacts" >&2
        status=1
        continue
    fi
    # The final coverage (cov, ft) and the executions.
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec)' \
        "$work/$target.log"
    echo "corpus: $(find "$work/corpus/$target" -type f | wc -l) files in $work/corpus/$target"
done <"$list"
exit $status
