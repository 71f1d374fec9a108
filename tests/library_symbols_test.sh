#!/usr/bin/env bash
# The label library defines nothing outside the namespace pcgdump, and a shared build of it
# exports exactly what vocab.h declares: checked with nm on the build's static library and on a
# shared one built here from the same sources.
#
#   library_symbols_test.sh SOURCE_DIR LIBRARY CMAKE GENERATOR CXX
set -euo pipefail

source_dir=$1 library=$2 cmake=$3 generator=$4 cxx=$5

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v nm >/dev/null || skip "nm is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-symbols.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The names vocab.h declares: its functions, which a shared build must export, and its tables
# and constants, which it may.
grep -E '^[a-z].*[ *]([a-z_0-9]+)\(' "$source_dir/vocab/vocab.h" |
    sed -E 's/^.*[ *]([a-z_0-9]+)\(.*$/\1/' | sort -u >"$work/functions"
[ "$(wc -l <"$work/functions")" -gt 40 ] || fail "vocab.h declares too few names to be read right"
{
    cat "$work/functions"
    grep -E '^(extern|inline constexpr) ' "$source_dir/vocab/vocab.h" |
        sed -E 's/^[^=]* ([a-z_0-9]+)(\[[^]]*\])?( =.*|;)$/\1/'
} | sort -u >"$work/declared"

# External definitions (upper-case types in nm) of a library, one demangled name a line. A
# function template's instance may come with its return type in front, which goes.
defined() {
    nm -C --defined-only "$@" 2>/dev/null |
        awk '$2 ~ /^[A-Z]$/ { $1 = ""; $2 = ""; sub(/^  /, ""); print }' |
        sed -E 's/^[^(]* (pcgdump::[^ ]*<)/\1/'
}

case $library in
*.a) defined "$library" >"$work/static" ;;
*) defined -D "$library" >"$work/static" ;;
esac
[ -s "$work/static" ] || fail "nm lists no definition in $library"
if grep -v '^pcgdump::' "$work/static" >"$work/outside"; then
    cat "$work/outside"
    fail "$library defines names outside the namespace pcgdump"
fi
echo "every external definition of $(basename "$library") lies in the namespace pcgdump"

"$cmake" -S "$source_dir" -B "$work/shared" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DBUILD_SHARED_LIBS=ON -DPCGDUMP_TESTS=OFF >"$work/build.log" 2>&1 &&
    "$cmake" --build "$work/shared" --target pcgdump_vocab >>"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; fail "the shared library does not build"; }
shared=$(find "$work/shared" -maxdepth 1 -name 'libpcgdump-vocab.so.*.*.*' | head -n 1)
[ -n "$shared" ] || fail "the shared build made no libpcgdump-vocab.so"
defined -D "$shared" >"$work/exported"
if grep -v '^pcgdump::' "$work/exported" >"$work/outside"; then
    cat "$work/outside"
    fail "the shared library exports names outside the namespace pcgdump"
fi
sed -E 's/^pcgdump:://; s/\(.*$//' "$work/exported" | sort -u >"$work/exported-names"
if comm -23 "$work/exported-names" "$work/declared" | grep . >"$work/undeclared"; then
    cat "$work/undeclared"
    fail "the shared library exports names that vocab.h does not declare"
fi
if comm -13 "$work/exported-names" "$work/functions" | grep . >"$work/missing"; then
    cat "$work/missing"
    fail "the shared library does not export these routines of vocab.h"
fi
echo "the shared library exports the $(wc -l <"$work/functions") routines of vocab.h and nothing undeclared"
