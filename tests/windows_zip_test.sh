#!/usr/bin/env bash
# Makes the Windows zip of this build's pcgdump.exe, unpacks it with unzip as a user would, checks
# what it holds (the tool with no DLL of the compiler's beside it or asked for, the README and the
# man page as text with CR LF line ends) and runs the unpacked tool on the demo.
#
#   windows_zip_test.sh SOURCE_DIR PCGDUMP_EXE CMAKE OBJDUMP EMULATOR...
set -euo pipefail

source_dir=$1 exe=$2 cmake=$3 objdump=$4
emulator=("${@:5}")

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v unzip >/dev/null || skip "unzip is not installed (.ci/install-deps installs it)"
command -v groff >/dev/null || skip "groff is not installed (.ci/install-deps installs it)"

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-zip.XXXXXX")
trap 'rm -rf "$work"' EXIT

zip=$work/pcgdump-windows-x86_64.zip
"$cmake" -DEXE="$exe" -DSOURCE_DIR="$source_dir" -DZIP="$zip" \
    -P "$source_dir/cmake/windows_zip.cmake" >"$work/zip.log" 2>&1 ||
    { cat "$work/zip.log"; fail "the zip is not made"; }
mkdir "$work/unpacked"
(cd "$work/unpacked" && unzip -q "$zip") || fail "unzip cannot unpack the zip"
top=$work/unpacked/pcgdump-windows-x86_64
listing=$(cd "$top" && find . -type f | sort | tr '\n' ' ')
[ "$listing" = "./README.txt ./pcgdump.exe ./pcgdump.txt " ] || fail "the zip holds $listing"
grep -q $'^NAME\r$' "$top/pcgdump.txt" || fail "the man page's text has no NAME line ending in CR LF"
grep -q $'^# pcgdump\r$' "$top/README.txt" || fail "the README does not begin with its title in CR LF"

# Only the system's own DLLs: no C++ runtime, no libgcc, no threads library.
if [ -n "$objdump" ]; then
    dlls=$("$objdump" -p "$top/pcgdump.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u |
        tr '\n' ' ')
    for dll in $dlls; do
        case ${dll,,} in
        kernel32.dll | msvcrt.dll | advapi32.dll | user32.dll | ucrtbase.dll | api-ms-win-*) ;;
        *) fail "pcgdump.exe asks for $dll, which Windows does not bring (all: $dlls)" ;;
        esac
    done
    echo "pcgdump.exe needs only $dlls"
else
    echo "not checked: the DLLs pcgdump.exe asks for (no objdump)"
fi

demo=$source_dir/examples/demo.pcg
"${emulator[@]}" "$top/pcgdump.exe" "$demo" >"$work/report.txt" ||
    fail "the unpacked pcgdump.exe exits with status $? on the demo"
printf '\r\nKORG PCG file %s\r\n\r\n66 PROGRAM NAMES: \r\n' "$demo" >"$work/title.txt"
head -c "$(wc -c <"$work/title.txt")" "$work/report.txt" | cmp -s - "$work/title.txt" ||
    fail "the unpacked pcgdump.exe does not begin its report with the title in CR LF"
echo "the unpacked pcgdump.exe reports the demo"
