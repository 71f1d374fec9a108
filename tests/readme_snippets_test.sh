#!/usr/bin/env bash
# The README's examples of using the library are the consumer files that the install test
# builds: each file of tests/consumer/ must stand in README.md as a fenced block, verbatim.
#
#   readme_snippets_test.sh SOURCE_DIR
set -euo pipefail

source_dir=$1

fail() { echo "FAILED: $*"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-readme.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Every fenced block of the README into a file of its own, without its fences.
awk -v dir="$work" '
    /^```/ { if (inside) { inside = 0; close(file) } else { inside = 1; file = dir "/block" ++n; printf "" >file }; next }
    inside { print >file }
' "$source_dir/README.md"

for snippet in CMakeLists.txt labels.cpp build-with-pkg-config.sh; do
    found=no
    for block in "$work"/block*; do
        if cmp -s "$block" "$source_dir/tests/consumer/$snippet"; then found=yes; fi
    done
    [ "$found" = yes ] || fail "README.md does not show tests/consumer/$snippet verbatim"
done
echo "README.md shows every consumer file verbatim"
