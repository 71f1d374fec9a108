#!/usr/bin/env bash
# The README's recipes for pcgdump -r, run as they stand there on the demo (bank.pcg and
# a.pcg) and on a larger generated bank (b.pcg), and their results checked with pcgdump --diff
# and with the documents of the files they make.
#
#   readme_revert_test.sh SOURCE_DIR PCGDUMP PCG_GENERATE
set -euo pipefail

source_dir=$(cd "$1" && pwd)
pcgdump=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
generate=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v jq >/dev/null || skip "jq is not installed (.ci/install-deps installs it)"

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-recipes.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
ln -s "$pcgdump" "$work/bin/pcgdump"
export PATH="$work/bin:$PATH"

# The recipes: the fenced sh blocks of the section on pcgdump -r, one file each.
awk -v dir="$work" '
    /^## Editing a file/ { inside = 1; next }
    /^## / { inside = 0 }
    inside && /^```sh$/ { block++; code = 1; next }
    code && /^```$/ { code = 0; next }
    code { print > (dir "/recipe" block ".sh") }
' "$source_dir/README.md"
[ -f "$work/recipe5.sh" ] && [ ! -f "$work/recipe6.sh" ] || fail "README.md does not hold five recipes"

cd "$work"
cp "$source_dir/examples/demo.pcg" bank.pcg
cp bank.pcg a.pcg
"$generate" --size 40000 b.pcg

# Renaming: the recipe's own comparison shows the two names that changed, and nothing else.
# The comparison is text, whose lines end in CR LF on Windows.
actual=$(bash -euo pipefail recipe1.sh) || [ $? = 1 ] || fail "the rename recipe failed"
actual=$(printf '%s' "$actual" | tr -d '\r')
expected='--- bank.pcg
+++ new.pcg

PROGRAM NAMES
names D23 name: "PipeOrgan" -> "Warm Pad"

PROG D23 Warm Pad
D23 name (1: OSCILLATOR, PROG): "PipeOrgan" -> "Warm Pad"'
[ "$actual" = "$expected" ] || fail "the rename recipe shows: $actual"

# Copying D12 of a.pcg over D34 of b.pcg: only D34 and its name change, into a's D12.
bash -euo pipefail recipe2.sh || fail "the copy recipe failed"
# A record that b.pcg holds at another place is told as copied there, "names D12 copied to
# names D34", by the place it came from.
others=$(pcgdump --diff b.pcg b-new.pcg | tr -d '\r' | sed '1,2d' |
    grep -v -E '^$|^PROGRAM NAMES$|^PROG D34 |^D34 |^names D34 | (moved|copied) to (names )?D34$' || true)
[ -z "$others" ] || fail "the copy recipe changed more than D34: $others"
want=$(pcgdump --json a.pcg | jq -c '[(.names.records[], .programs.records[]) | select(.program == "D12") | del(.index, .program)]')
have=$(pcgdump --json b-new.pcg | jq -c '[(.names.records[], .programs.records[]) | select(.program == "D34") | del(.index, .program)]')
[ "$want" = "$have" ] || fail "D34 of b-new.pcg is not D12 of a.pcg"

# Swapping the kits: only Dr7 and Dr8 change, and swapping back gives the bank again.
bash -euo pipefail recipe3.sh || fail "the swap recipe failed"
others=$(pcgdump --diff bank.pcg swapped.pcg | tr -d '\r' | sed '1,2d' | grep -v -E '^$|^DRUMKIT Dr[78]$|^Dr[78] #' || true)
[ -z "$others" ] || fail "the swap recipe changed more than the two kits: $others"
pcgdump --json swapped.pcg | jq '.drums.kits |= ([.[1], .[0]] + .[2:] | to_entries | map(.key as $k | .value | .kit = "Dr\($k + 7)" | .entries |= map(.index = 60 * $k + .slot)))' | pcgdump -r - | cmp - bank.pcg ||
    fail "swapping back does not give the bank again"

# The release: every change is a vda_eg_rt, 10 more than it was or 255, in every program.
bash -euo pipefail recipe4.sh || fail "the release recipe failed"
others=$(pcgdump --diff bank.pcg slow.pcg | tr -d '\r' | sed '1,2d' | grep -v -E '^$|^PROG |^D[1-8][1-8] osc[12]\.vda_eg_rt |^Dr[78] osc[12]\.vda_eg_rt ' || true)
[ -z "$others" ] || fail "the release recipe changed more than the releases: $others"
wrong=$(jq -n --slurpfile old <(pcgdump --json bank.pcg) --slurpfile new <(pcgdump --json slow.pcg) '
    [range($old[0].programs.records | length) as $i | ("osc1", "osc2") as $o
     | select($new[0].programs.records[$i][$o].vda_eg_rt
              != ([$old[0].programs.records[$i][$o].vda_eg_rt + 10, 255] | min))] | length')
[ "$wrong" = 0 ] || fail "the release recipe set $wrong releases wrong"

# Two banks in one: 66 + 66 names and 66 + 119 programs, the sections back to back from 88.
bash -euo pipefail recipe5.sh || fail "the recipe of two banks in one failed"
actual=$(pcgdump --json both.pcg | jq -c '.header | [.names_offset, .names_size, .drums_offset,
    .drums_size, .programs_offset, .programs_size, .size]')
[ "$actual" = "[88,1320,1408,2640,4048,30340,34388]" ] || fail "both.pcg's directory is $actual"
same=$(jq -n --slurpfile a <(pcgdump --json a.pcg) --slurpfile b <(pcgdump --json b.pcg) \
    --slurpfile both <(pcgdump --json both.pcg) '
    [$a[0].programs.records[], $b[0].programs.records[]] | map(.raw)
    == ($both[0].programs.records | map(.raw))')
[ "$same" = true ] || fail "both.pcg's programs are not a.pcg's and b.pcg's"
added=$(pcgdump --diff a.pcg both.pcg | grep -c -E '^(names )?D[^ ]* added: ' || true)
[ "$added" = 185 ] || fail "the comparison of a.pcg with both.pcg adds $added records"
echo "the README's recipes for pcgdump -r do what it says"
