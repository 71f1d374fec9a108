#!/usr/bin/env bash
# `make install` into a fresh build folder builds what it installs, the tool and the label
# library, and none of the tests; the staged tool runs.
#   make_install_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
command -v make >/dev/null || { echo "make not found: skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-make-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; cat "$work/install.log"; exit 1; }

make -C "$source_dir" --no-print-directory install BUILD="$work/build" PREFIX=/usr \
    DESTDIR="$work/stage" JOBS=2 >"$work/install.log" 2>&1 || fail "make install failed"
[ -x "$work/stage/usr/bin/pcgdump" ] || fail "no bin/pcgdump staged"
[ -f "$work/stage/usr/share/man/man1/pcgdump.1" ] || fail "no man page staged"
find "$work/stage" -name 'libpcgdump-vocab*' | grep -q . || fail "no label library staged"
"$work/stage/usr/bin/pcgdump" "$source_dir/examples/demo.pcg" | head -2 | grep -q "^KORG PCG file " ||
    fail "the staged tool gives no report"
# The build folder is configured with the tests, but none of them, nor the generator, was built.
[ -f "$work/build/tests/CTestTestfile.cmake" ] || fail "the build was configured without tests"
built=$(find "$work/build" -type f -perm -u+x \( -name '*_tests' -o -name 'pcg_generate' \
    -o -name 'fuzz_replay_*' -o -name 'pcg_make_corpus' \))
[ -z "$built" ] || fail "make install built what it does not install: $built"
echo "make install built and staged the tool and the library alone"
