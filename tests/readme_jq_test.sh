#!/usr/bin/env bash
# The README's two jq examples of pcgdump --json, run as they stand there on the demo and on a
# copy of it cut short, against their output as the demo's report shows it (the first programs'
# VDF 1 cutoffs) and as the cut file's size makes it.
#
#   readme_jq_test.sh SOURCE_DIR PCGDUMP
set -euo pipefail

source_dir=$(cd "$1" && pwd) pcgdump=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v jq >/dev/null || skip "jq is not installed (.ci/install-deps installs it)"

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-jq.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/examples"
ln -s "$pcgdump" "$work/bin/pcgdump"
export PATH="$work/bin:$PATH"

# Each example is the one line of a fenced sh block that holds "jq"; the recipes of pcgdump -r,
# which readme_revert_test.sh runs, aside.
examples=$(awk '/^```sh$/ { inside = 1; next } /^```$/ { inside = 0 }
    inside && /jq / && !/pcgdump -r/ { print }' \
    "$source_dir/README.md")
[ "$(wc -l <<<"$examples")" = 2 ] || fail "README.md does not hold two jq examples: $examples"
cutoffs=$(sed -n 1p <<<"$examples")
incomplete=$(sed -n 2p <<<"$examples")

cd "$work"
cp "$source_dir/examples/demo.pcg" examples/demo.pcg
actual=$(bash -c "$cutoffs" | head -n 4)
expected='D11 A.Piano 1 96
D12 A.Piano 2 91
D13 E.Piano 1 53
D14 E.Piano 2 83'
[ "$actual" = "$expected" ] || fail "the cutoff example prints: $actual"

# Two whole files and one whose names section the file's end cuts short.
cp examples/demo.pcg whole.pcg
cp examples/demo.pcg another.pcg
head -c 600 examples/demo.pcg >cut.pcg
actual=$(bash -c "$incomplete")
[ "$actual" = cut.pcg ] || fail "the incomplete-names example prints: $actual"
echo "the README's jq examples print what it says"
