#!/usr/bin/env bash
# Installs the build tree under a temporary DESTDIR, checks what landed there, and builds the
# consumer programs of tests/consumer/ and tests/consumer_stdio/ against the installed library
# the way a user would: with CMake's find_package or with pkg-config. The first must print
# "C4 CNT"; the others mix the library's printing with printf and std::cout, onto a file, a pipe
# and a full device.
#
# A cross build names its target (windows or wasm), its toolchain file and its emulator after
# these: the consumers are then built for the target and run through the emulator.
#
#   install_consumer_test.sh cmake|pkg-config SOURCE_DIR BUILD_DIR CMAKE GENERATOR CXX
#                            [TARGET TOOLCHAIN EMULATOR...]
set -euo pipefail

how=$1 source_dir=$2 build_dir=$3 cmake=$4 generator=$5 cxx=$6
target=${7:-native} toolchain=${8:-}
emulator=("${@:9}")

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

if [ "$how" = pkg-config ] && ! command -v pkg-config >/dev/null; then
    skip "pkg-config is not installed (.ci/install-deps installs it)"
fi
if [ "$how" = pkg-config ] && [ "$target" != native ]; then
    skip "the pkg-config consumer is built with the build machine's c++; the $target build's consumer is the CMake one"
fi
# The programs built here, as the target names them, and how they are run.
suffix=
case $target in windows) suffix=.exe ;; wasm) suffix=.js ;; esac
run() { "${emulator[@]}" "$@"; }
# The text a program printed, its Windows line ends made LF.
text_of() { if [ "$target" = windows ]; then tr -d '\r'; else cat; fi; }

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A prefix of its own below DESTDIR, as a packager would stage it.
prefix=/opt/pcgdump
DESTDIR="$work/stage" "$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" ||
    { cat "$work/install.log"; fail "cmake --install"; }
root=$work/stage$prefix

for file in bin/pcgdump$suffix share/man/man1/pcgdump.1 share/bash-completion/completions/pcgdump \
    share/pcgdump/pcgdump.schema.json include/pcgdump/vocab.h; do
    [ -f "$root/$file" ] || fail "$file is not installed"
done
# The one public header, and nothing of the library's or the output layer's insides.
headers=$(cd "$root/include" && find . -type f | sort | tr '\n' ' ')
[ "$headers" = "./pcgdump/vocab.h " ] || fail "the installed headers are $headers, not vocab.h alone"
libdir=$(dirname "$(find "$root" -name 'libpcgdump-vocab.*' | head -n 1)")
[ "$libdir" != . ] || fail "the library is not installed"
[ -f "$libdir/cmake/pcgdump/pcgdumpConfig.cmake" ] || fail "the CMake package is not installed"
[ -f "$libdir/cmake/pcgdump/pcgdumpConfigVersion.cmake" ] || fail "the CMake version file is not installed"
[ -f "$libdir/pkgconfig/pcgdump-vocab.pc" ] || fail "the pkg-config file is not installed"

# The installed tool runs from its staged place and reports the demo file.
demo=$source_dir/examples/demo.pcg
printf '\nKORG PCG file %s\n\n' "$demo" >"$work/title.txt"
LD_LIBRARY_PATH="$libdir" run "$root/bin/pcgdump$suffix" "$demo" | text_of >"$work/report.txt" ||
    fail "the installed pcgdump exits with status $? on the demo file"
head -c "$(wc -c <"$work/title.txt")" "$work/report.txt" | cmp -s - "$work/title.txt" ||
    fail "the installed pcgdump does not begin its report with the title"

cp -R "$source_dir/tests/consumer" "$work/consumer"
cp -R "$source_dir/tests/consumer_stdio" "$work/consumer_stdio"
case $how in
cmake)
    for dir in consumer consumer_stdio; do
        # A cross build finds the package below the stage, as its own root.
        found=(-DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$root")
        if [ -n "$toolchain" ]; then
            found=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_FIND_ROOT_PATH="$work/stage"
                -DCMAKE_PREFIX_PATH="$prefix")
        fi
        # Node runs a WebAssembly program whose module it compiles at once.
        if [ "$target" = wasm ]; then
            found+=(-DCMAKE_EXE_LINKER_FLAGS="-sWASM_ASYNC_COMPILATION=0 -sEXIT_RUNTIME=1")
        fi
        (cd "$work/$dir" && "$cmake" -S . -B build -G "$generator" "${found[@]}" &&
            "$cmake" --build build) >"$work/$dir.log" 2>&1 ||
            { cat "$work/$dir.log"; fail "the find_package consumer in $dir does not build"; }
    done
    labels=$work/consumer/build/labels
    stdio=$work/consumer_stdio/build
    ;;
pkg-config)
    (cd "$work/consumer" && PKG_CONFIG_PATH="$libdir/pkgconfig" sh build-with-pkg-config.sh) \
        >"$work/consumer.log" 2>&1 ||
        { cat "$work/consumer.log"; fail "the pkg-config consumer does not build"; }
    flags=$(PKG_CONFIG_PATH="$libdir/pkgconfig" pkg-config --cflags --libs pcgdump-vocab)
    for program in stdio_order write_error; do
        # shellcheck disable=SC2086  # the flags split into their words on purpose
        (cd "$work/consumer_stdio" && c++ -std=c++20 $program.cpp $flags -o $program) \
            >"$work/$program.log" 2>&1 ||
            { cat "$work/$program.log"; fail "the pkg-config consumer $program does not build"; }
    done
    labels=$work/consumer/labels
    stdio=$work/consumer_stdio
    ;;
*)
    fail "unknown way of building: $how"
    ;;
esac

# A shared library is found through the CMake target's run path, or here by LD_LIBRARY_PATH.
export LD_LIBRARY_PATH=$libdir
printed=$(run "$labels$suffix" | text_of)
[ "$printed" = "C4 CNT" ] || fail "the $how consumer printed '$printed', not 'C4 CNT'"
echo "the $how consumer printed: $printed"

# The library's printing comes out where it was called, onto a file and into a pipe.
cat >"$work/expected.txt" <<'TEXT'
before 01 02 03 after
cout: C4
[0000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F
0010: 10 11 12 13]
cout again
02 03 second line: C4
TEXT
run "$stdio/stdio_order$suffix" >"$work/raw-file.txt" ||
    fail "stdio_order exits with status $? onto a file"
text_of <"$work/raw-file.txt" >"$work/to-file.txt"
cmp -s "$work/to-file.txt" "$work/expected.txt" ||
    { diff "$work/expected.txt" "$work/to-file.txt" || true; fail "stdio_order's file is out of order"; }
run "$stdio/stdio_order$suffix" | text_of >"$work/to-pipe.txt"
cmp -s "$work/to-pipe.txt" "$work/expected.txt" ||
    { diff "$work/expected.txt" "$work/to-pipe.txt" || true; fail "stdio_order's pipe is out of order"; }
echo "the library's printing and the caller's come out in call order, onto a file and a pipe"

# A write that fails shows in ferror(stdout).
if [ "$target" != native ]; then
    echo "not checked in the $target build: a write onto /dev/full, which only Linux has"
    exit 0
fi
said=$("$stdio/write_error" 2>&1 >/dev/full) || fail "write_error: $said"
[ "$said" = "write error seen" ] || fail "write_error said '$said'"
echo "a failed write through the library shows in ferror(stdout)"
