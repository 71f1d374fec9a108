#!/usr/bin/env bash
# Formats the man page with every groff warning turned on, for the terminal devices man uses,
# and fails on any warning; also checks that its header carries the project's version.
#
#   man_page_test.sh MAN_PAGE VERSION
set -euo pipefail

page=$1 version=$2

skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAILED: $*"; exit 1; }

command -v groff >/dev/null || skip "groff is not installed (.ci/install-deps installs it)"

for device in utf8 ascii; do
    warnings=$(groff -ww -z -man -T"$device" "$page" 2>&1)
    [ -z "$warnings" ] || { echo "$warnings"; fail "groff -T$device warns"; }
done
if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man --warnings=all -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || { echo "$warnings"; fail "man -l warns"; }
fi

grep -Eq "^\.TH PCGDUMP 1 [0-9-]+ \"pcgdump $version\" \"User Commands\"$" "$page" ||
    fail "the .TH line does not name pcgdump $version"
# Each section heading once: a second FILES (or any other) section is a slip.
duplicates=$(grep '^\.SH ' "$page" | sort | uniq -d)
[ -z "$duplicates" ] || fail "sections given twice: $duplicates"
echo "the man page formats without warnings"
