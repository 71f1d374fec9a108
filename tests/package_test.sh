#!/usr/bin/env bash
# Builds the Debian package into a temporary directory, inspects its control fields and its
# files with dpkg-deb, and runs the pcgdump it holds, extracted with dpkg-deb -x: nothing is
# installed on the machine.
#
#   package_test.sh SOURCE_DIR BUILD_DIR CPACK VERSION SHARED
set -euo pipefail

source_dir=$1 build_dir=$2 cpack=$3 version=$4 shared=$5

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed (this is no Debian system)"
command -v gzip >/dev/null || skip "gzip is not installed"

work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-package.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$cpack" --config "$build_dir/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack"; }
arch=$(dpkg --print-architecture)
deb=$work/pcgdump_${version}_${arch}.deb
[ -f "$deb" ] || { ls "$work"; fail "no pcgdump_${version}_${arch}.deb"; }

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pcgdump ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[ "$(field Priority)" = optional ] || fail "Priority: $(field Priority)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\ ]+@[^\>\ ]+\>$ ]] ||
    fail "Maintainer is not a name and an address: $(field Maintainer)"
[[ "$(field Depends)" =~ (^|, )libc6( |,|$) ]] || fail "Depends does not name libc6: $(field Depends)"
description=$(field Description)
summary=${description%%$'\n'*}
[ -n "$summary" ] && [ "${#summary}" -le 80 ] || fail "the description's summary line: '$summary'"
[ "$description" != "$summary" ] || fail "the description has no extended text"
while IFS= read -r line; do
    [ "${#line}" -le 80 ] || fail "a description line is longer than 80 columns: '$line'"
done <<<"$description"

# Files: the tool, its compressed man page, its bash completion and the JSON Schema (and the
# shared library the tool then links), all owned by root; no headers, no static library, no CMake
# or pkg-config files.
dpkg-deb -c "$deb" >"$work/contents.txt"
awk '$1 !~ /^d/ { print $6 }' "$work/contents.txt" | sort >"$work/files.txt"
{
    echo ./usr/bin/pcgdump
    echo ./usr/share/man/man1/pcgdump.1.gz
    echo ./usr/share/bash-completion/completions/pcgdump
    echo ./usr/share/pcgdump/pcgdump.schema.json
    if [ "$shared" = ON ]; then
        echo ./usr/lib/libpcgdump-vocab.so.$(echo "$version" | cut -d. -f1-2)
        echo "./usr/lib/libpcgdump-vocab.so.$version"
    fi
} | sort >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/files.txt" >"$work/files.diff" ||
    { cat "$work/files.diff"; fail "the package holds other files than expected"; }
if awk '{ print $2 }' "$work/contents.txt" | grep -qv '^root/root$'; then
    cat "$work/contents.txt"
    fail "a file of the package is not owned by root"
fi

# What it holds works: the man page is the project's, and the tool runs.
dpkg-deb -x "$deb" "$work/root"
gzip -dc "$work/root/usr/share/man/man1/pcgdump.1.gz" | cmp -s - "$source_dir/docs/pcgdump.1" ||
    fail "the packaged man page differs from docs/pcgdump.1"
cmp -s "$work/root/usr/share/bash-completion/completions/pcgdump" \
    "$source_dir/completion/pcgdump.bash" ||
    fail "the packaged completion differs from completion/pcgdump.bash"
cmp -s "$work/root/usr/share/pcgdump/pcgdump.schema.json" "$source_dir/docs/pcgdump.schema.json" ||
    fail "the packaged JSON Schema differs from docs/pcgdump.schema.json"
tool=$work/root/usr/bin/pcgdump
[ -x "$tool" ] || fail "usr/bin/pcgdump is not executable"
status=0
LD_LIBRARY_PATH="$work/root/usr/lib" "$tool" >"$work/none.txt" 2>&1 || status=$?
[ "$status" = 2 ] && [ ! -s "$work/none.txt" ] ||
    fail "without an argument the packaged pcgdump exits $status and prints '$(cat "$work/none.txt")'"
printed=$(LD_LIBRARY_PATH="$work/root/usr/lib" "$tool" --version) ||
    fail "the packaged pcgdump --version exits with status $?"
[ "$printed" = "pcgdump $version" ] || fail "the packaged pcgdump --version prints '$printed'"
demo=$source_dir/examples/demo.pcg
printf '\nKORG PCG file %s\n\n' "$demo" >"$work/title.txt"
LD_LIBRARY_PATH="$work/root/usr/lib" "$tool" "$demo" >"$work/report.txt" ||
    fail "the packaged pcgdump exits with status $? on the demo file"
head -c "$(wc -c <"$work/title.txt")" "$work/report.txt" | cmp -s - "$work/title.txt" ||
    fail "the packaged pcgdump does not begin its report with the title"
echo "$(basename "$deb"): fields, files and the packaged tool are as expected"
