#!/usr/bin/env bash
# A configuration that finds no GoogleTest still builds and runs the tool: it turns the tests
# off with a message instead of failing, and `make test` on such a build says what it needs.
#   no_googletest_build_test.sh SOURCE_DIR CMAKE GENERATOR
set -euo pipefail
source_dir=$1 cmake=$2 generator=$3
command -v make >/dev/null || { echo "make not found: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cmake" -S "$source_dir" -B "$work/build" -G "$generator" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >"$work/configure.log" 2>&1; then
    echo "FAIL: configuring without GoogleTest failed:"
    cat "$work/configure.log"
    exit 1
fi
grep -q "GoogleTest not found: the tests are off" "$work/configure.log" ||
    { echo "FAIL: configuring without GoogleTest says nothing of the tests"; exit 1; }
"$cmake" --build "$work/build" -j 2 --target pcgdump >"$work/build.log" 2>&1 ||
    { cat "$work/build.log"; exit 1; }
"$work/build/pcgdump" "$source_dir/examples/demo.pcg" >"$work/demo.txt"
head -2 "$work/demo.txt" | grep -q "^KORG PCG file " || { echo "FAIL: no report"; exit 1; }

# make test refuses such a build, naming what it needs, and runs no test.
status=0
make -C "$source_dir" --no-print-directory test-normal BUILD="$work/build" >"$work/test.log" 2>&1 ||
    status=$?
if [ "$status" -eq 0 ] || ! grep -q "make test needs GoogleTest" "$work/test.log"; then
    echo "FAIL: make test on a build without GoogleTest: status $status"
    cat "$work/test.log"
    exit 1
fi
echo "configured, built and ran without GoogleTest; make test says it needs it"
