#!/usr/bin/env bash
# Installs the build tree under a temporary DESTDIR, checks what landed there, and builds the
# consumer program of tests/consumer/ against the installed library the way a user would:
# with CMake's find_package or with pkg-config. The program must print "C4 CNT".
#
#   install_consumer_test.sh cmake|pkg-config SOURCE_DIR BUILD_DIR CMAKE GENERATOR CXX
set -euo pipefail

how=$1 source_dir=$2 build_dir=$3 cmake=$4 generator=$5 cxx=$6

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

if [ "$how" = pkg-config ] && ! command -v pkg-config >/dev/null; then
    skip "pkg-config is not installed (.ci/install-deps installs it)"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A prefix of its own below DESTDIR, as a packager would stage it.
prefix=/opt/pcgdump
DESTDIR="$work/stage" "$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install"; }
root=$work/stage$prefix

for file in bin/pcgdump share/man/man1/pcgdump.1 share/pcgdump/pcgdump.schema.json \
    include/pcgdump/vocab.h include/pcgdump/out.h; do
    [ -f "$root/$file" ] || fail "$file is not installed"
done
[ ! -e "$root/include/pcgdump/label_table.h" ] || fail "the internal label_table.h is installed"
libdir=$(dirname "$(find "$root" -name 'libpcgdump-vocab.*' | head -n 1)")
[ "$libdir" != . ] || fail "the library is not installed"
[ -f "$libdir/cmake/pcgdump/pcgdumpConfig.cmake" ] || fail "the CMake package is not installed"
[ -f "$libdir/cmake/pcgdump/pcgdumpConfigVersion.cmake" ] || fail "the CMake version file is not installed"
[ -f "$libdir/pkgconfig/pcgdump-vocab.pc" ] || fail "the pkg-config file is not installed"

# The installed tool runs from its staged place and reports the demo file.
demo=$source_dir/examples/demo.pcg
printf '\nKORG PCG file %s\n\n' "$demo" >"$work/title.txt"
LD_LIBRARY_PATH="$libdir" "$root/bin/pcgdump" "$demo" >"$work/report.txt" ||
    fail "the installed pcgdump exits with status $? on the demo file"
head -c "$(wc -c <"$work/title.txt")" "$work/report.txt" | cmp -s - "$work/title.txt" ||
    fail "the installed pcgdump does not begin its report with the title"

cp -R "$source_dir/tests/consumer" "$work/consumer"
cd "$work/consumer"
case $how in
cmake)
    "$cmake" -S . -B build -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_PREFIX_PATH="$root" >"$work/consumer.log" 2>&1 &&
        "$cmake" --build build >>"$work/consumer.log" 2>&1 ||
        { cat "$work/consumer.log"; fail "the find_package consumer does not build"; }
    program=build/labels
    ;;
pkg-config)
    PKG_CONFIG_PATH="$libdir/pkgconfig" sh build-with-pkg-config.sh >"$work/consumer.log" 2>&1 ||
        { cat "$work/consumer.log"; fail "the pkg-config consumer does not build"; }
    program=./labels
    ;;
*)
    fail "unknown way of building: $how"
    ;;
esac

# A shared library is found through the CMake target's run path, or here by LD_LIBRARY_PATH.
printed=$(LD_LIBRARY_PATH="$libdir" "$program")
[ "$printed" = "C4 CNT" ] || fail "the $how consumer printed '$printed', not 'C4 CNT'"
echo "the $how consumer printed: $printed"
