#!/usr/bin/env bash
# The tool of a cross build prints what the build machine's prints, on the demo and on files of
# the regression corpus: the report with each LF as CR LF on Windows and byte for byte elsewhere,
# the JSON document, the page and the comparison's JSON byte for byte everywhere; and -r puts the
# demo's bytes back together from the build machine's document, through standard output and -o.
#
#   platform_agreement_test.sh TARGET SOURCE_DIR NATIVE_PCGDUMP RUN_PCGDUMP
set -euo pipefail

target=$1 source_dir=$2 native=$3 cross=$4

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

[ -x "$native" ] || skip "no tool of the build machine at '$native' to compare with (make test-platforms builds one)"
command -v perl >/dev/null || skip "perl is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-agreement.XXXXXX")
trap 'rm -rf "$work"' EXIT

demo=$source_dir/examples/demo.pcg
files=("$demo" "$source_dir"/fuzz/regression/dump/{valid-small,drums-runs-past-end,names-size-minus-1}.pcg)
checked=0
for file in "${files[@]}"; do
    "$native" "$file" >"$work/report.native" || true
    "$cross" "$file" >"$work/report.cross" || true
    if [ "$target" = windows ]; then
        perl -pe 's/\n/\r\n/' "$work/report.native" >"$work/report.expected"
    else
        cp "$work/report.native" "$work/report.expected"
    fi
    cmp "$work/report.expected" "$work/report.cross" || fail "the $target report of $file differs"
    for form in --json --html; do
        "$native" "$form" "$file" >"$work/native" || true
        "$cross" "$form" "$file" >"$work/cross" || true
        cmp "$work/native" "$work/cross" || fail "the $target $form of $file differs"
    done
    checked=$((checked + 1))
done
"$native" --diff --json "$demo" "${files[1]}" >"$work/native" || true
"$cross" --diff --json "$demo" "${files[1]}" >"$work/cross" || true
cmp "$work/native" "$work/cross" || fail "the $target comparison's JSON differs"
[ -s "$work/native" ] || fail "the comparison printed nothing"
"$native" --json "$demo" >"$work/demo.json"
"$cross" -r "$work/demo.json" >"$work/back.pcg" || fail "the $target -r refused the demo's document"
cmp "$demo" "$work/back.pcg" || fail "the $target -r through standard output differs from the demo"
"$cross" -r -o "$work/back-o.pcg" "$work/demo.json" || fail "the $target -r -o refused the document"
cmp "$demo" "$work/back-o.pcg" || fail "the $target -r -o differs from the demo"
echo "the $target tool prints what the build machine's prints, on $checked files, a comparison and -r"
