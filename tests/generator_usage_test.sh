#!/usr/bin/env bash
# pcg_generate takes a wrong command line as a usage error: the usage text on standard error,
# status 2, and no file written; --help prints the usage text and writes no file either.
#   generator_usage_test.sh PCG_GENERATE
set -euo pipefail

# A program built for Windows ends its lines of text in CR LF; its messages are read without the
# CR.
text() { if [ "${PCGDUMP_TARGET:-}" = windows ]; then tr -d '\r' <"$1"; else cat "$1"; fi; }
generate=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
usage='usage: pcg_generate [--size BYTES | --counts NAMES DRUMS PROGRAMS] OUT'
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
exit "$failed"
