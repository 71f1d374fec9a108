#!/usr/bin/env bash
# pcg_generate takes a wrong command line as a usage error: the usage text on standard error,
# status 2, and no file written; --help prints the usage text and writes no file either. A size
# below the smallest file it makes is refused; --size makes the size asked for or a little less;
# --seed makes other contents of the same shape, seed 0 the demo's.
# The README's examples of the generator run as they stand there, and make what it says.
#   generator_usage_test.sh PCG_GENERATE [SOURCE_DIR]
set -euo pipefail

# A program built for Windows ends its lines of text in CR LF; its messages are read without the
# CR.
text() { if [ "${PCGDUMP_TARGET:-}" = windows ]; then tr -d '\r' <"$1"; else cat "$1"; fi; }
generate=$(realpath "$1")
source_dir=$(realpath "${2:-.}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
usage='usage: pcg_generate [--size BYTES | --counts NAMES DRUMS PROGRAMS] [--seed N] OUT'
failed=0

# Each case: the arguments, then after '|' the first line on standard error.
cases=(
    "--help-me out.pcg|pcg_generate: unknown option: '--help-me'"
    "-x out.pcg|pcg_generate: unknown option: '-x'"
    "--size abc out.pcg|pcg_generate: not a size: 'abc'"
    "--size 12k out.pcg|pcg_generate: not a size: '12k'"
    "--size -5 out.pcg|pcg_generate: not a size: '-5'"
    "--size 99999999999 out.pcg|pcg_generate: not a size: '99999999999'"
    "--size|pcg_generate: a size must follow: '--size'"
    "--size 100 out.pcg|pcg_generate: smaller than the smallest file it makes, 14212 bytes: '100'"
    "--size 14211 out.pcg|pcg_generate: smaller than the smallest file it makes, 14212 bytes: '14211'"
    "--size 0 out.pcg|pcg_generate: smaller than the smallest file it makes, 14212 bytes: '0'"
    "--seed x out.pcg|pcg_generate: not a seed: 'x'"
    "--seed -1 out.pcg|pcg_generate: not a seed: '-1'"
    "--seed|pcg_generate: a seed must follow: '--seed'"
    "--counts 1 2 out.pcg|pcg_generate: not a count: 'out.pcg'"
    "--counts 1 2|pcg_generate: three counts must follow: '--counts'"
    "--counts 1 x 3 out.pcg|pcg_generate: not a count: 'x'"
    "--counts 1 2 -3 out.pcg|pcg_generate: not a count: '-3'"
    "--counts 0 0 20000000 out.pcg|pcg_generate: too large for a PCG file: 'out.pcg'"
    "out.pcg other.pcg|pcg_generate: a second file: 'other.pcg'"
    "|$usage"
)
for case in "${cases[@]}"; do
    IFS='|' read -r args first <<<"$case"
    read -ra argv <<<"$args"
    status=0
    "$generate" "${argv[@]}" >out.txt 2>err.txt || status=$?
    want=$(printf '%s\n%s' "$first" "$usage")
    [ -z "$args" ] && want=$usage
    if [ "$status" -ne 2 ] || [ "$(text err.txt)" != "$want" ] || [ -s out.txt ] ||
        [ -n "$(ls | grep -v -x -e out.txt -e err.txt)" ]; then
        echo "FAIL: pcg_generate $args: status $status, stderr: $(text err.txt), files: $(ls)"
        failed=1
    fi
    rm -f ./*.pcg
done

for help in --help -h; do
    status=0
    "$generate" "$help" >out.txt 2>err.txt || status=$?
    if [ "$status" -ne 0 ] || [ "$(text out.txt)" != "$usage" ] || [ -s err.txt ] ||
        [ -e "$help" ]; then
        echo "FAIL: pcg_generate $help: status $status, stdout: $(text out.txt)"
        failed=1
    fi
done

# A right command line still writes its file.
"$generate" --counts 1 2 3 ok.pcg
[ "$(stat -c %s ok.pcg)" -eq $((88 + 10 + 2 * 22 + 3 * 164)) ] || { echo "FAIL: ok.pcg size"; failed=1; }

# --size: the size asked for, or up to 21 bytes fewer (a drum entry less one byte); the smallest
# is the demo's, and makes the demo.
"$generate" demo.pcg
for pair in 14212:14212 14233:14212 14234:14234 15000:14982 40000:39998 1000000:1000000; do
    "$generate" --size "${pair%:*}" sized.pcg
    size=$(stat -c %s sized.pcg)
    [ "$size" -eq "${pair#*:}" ] || { echo "FAIL: --size ${pair%:*} gives $size bytes"; failed=1; }
done
"$generate" --size 14212 sized.pcg
cmp -s sized.pcg demo.pcg || { echo "FAIL: --size 14212 is not the demo"; failed=1; }

# --seed: seed 0 is the demo; other seeds give other contents behind the same header and names.
"$generate" --seed 0 seed0.pcg
cmp -s seed0.pcg demo.pcg || { echo "FAIL: --seed 0 is not the demo"; failed=1; }
"$generate" --seed 1 seed1.pcg
"$generate" --seed 2 seed2.pcg
"$generate" --seed 2 again.pcg
cmp -s seed2.pcg again.pcg || { echo "FAIL: --seed 2 twice gives two files"; failed=1; }
for seeded in seed1.pcg seed2.pcg; do
    [ "$(stat -c %s "$seeded")" -eq 14212 ] || { echo "FAIL: $seeded size"; failed=1; }
    cmp -s -n $((88 + 660)) "$seeded" demo.pcg ||
        { echo "FAIL: $seeded's header or names differ from the demo's"; failed=1; }
    ! cmp -s "$seeded" demo.pcg || { echo "FAIL: $seeded is the demo"; failed=1; }
done
! cmp -s seed1.pcg seed2.pcg || { echo "FAIL: seeds 1 and 2 give one file"; failed=1; }
"$generate" --seed 7 --counts 1 2 3 small.pcg
[ "$(stat -c %s small.pcg)" -eq $((88 + 10 + 2 * 22 + 3 * 164)) ] ||
    { echo "FAIL: --seed with --counts: small.pcg size"; failed=1; }
# The README's block of examples, in a folder of its own where build/pcg_generate is the
# generator.
if [ -f "$source_dir/README.md" ]; then
    mkdir readme readme/build
    ln -s "$generate" readme/build/pcg_generate
    awk '/^## Banks to try things on/ { section = 1; next }
         section && /^## / { exit }
         section && /^```sh$/ { inside = 1; next }
         section && inside && /^```$/ { exit }
         inside { print }' "$source_dir/README.md" >readme/examples.sh
    [ -s readme/examples.sh ] || { echo "FAIL: README.md has no examples of the generator"; failed=1; }
    (cd readme && bash -euo pipefail examples.sh) || { echo "FAIL: the README's examples fail"; failed=1; }
    cmp -s readme/bank.pcg demo.pcg || { echo "FAIL: the README's bank.pcg is not the demo"; failed=1; }
    for pair in floppy.pcg:1474556 small.pcg:$((88 + 3 * 10 + 61 * 22 + 2 * 164)) other.pcg:14212; do
        size=$(stat -c %s "readme/${pair%:*}" 2>/dev/null || echo none)
        [ "$size" = "${pair#*:}" ] || { echo "FAIL: the README's ${pair%:*}: $size bytes"; failed=1; }
    done
    ! cmp -s readme/other.pcg demo.pcg || { echo "FAIL: the README's other.pcg is the demo"; failed=1; }
    banks=$(cd readme/banks && cksum bank1.pcg bank2.pcg bank3.pcg bank4.pcg bank5.pcg | cut -d' ' -f1 | sort -u | wc -l)
    [ "$banks" -eq 5 ] || { echo "FAIL: the README's five banks are not five different files"; failed=1; }
fi
exit "$failed"
