#!/usr/bin/env bash
# .ci/install-deps says on screen, before anything is installed, which Debian packages it
# installs and why, then lets apt-get's own output through; with -q it says nothing when nothing
# is missing, and without apt-get it names what is missing. apt-get and sudo are stand-ins here
# that write down how they were called: nothing is installed.
#   install_deps_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
fail() { echo "FAILED: $*"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/pcgdump-install-deps.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'STAND_IN'
#!/bin/sh
echo "apt-get $*" >>"$CALLS"
echo "apt-get's own output: $1"
STAND_IN
cat >"$work/bin/sudo" <<'STAND_IN'
#!/bin/sh
echo "sudo" >>"$CALLS"
exec "$@"
STAND_IN
chmod +x "$work/bin/apt-get" "$work/bin/sudo"
export CALLS=$work/calls
deps=$source_dir/.ci/install-deps

# Two wants missing and one there: the missing ones listed with their reasons, then apt-get.
out=$(PATH="$work/bin:$PATH" "$deps" "/nonexistent/one.h pkg-one the first package, for a reason" \
    "sh dash the shell, which is there" "/nonexistent/two.h pkg-two the second one") ||
    fail "install-deps failed: $out"
if [ "$(id -u)" -eq 0 ]; then how="as root"; else how="through sudo"; fi
want="install-deps: installing 2 Debian package(s) with apt-get, $how:
  pkg-one                the first package, for a reason
  pkg-two                the second one
apt-get's own output: update
apt-get's own output: install
install-deps: installed pkg-one pkg-two"
[ "$out" = "$want" ] || fail "install-deps said:
$out
not:
$want"
grep -q -x "apt-get install -y -q --no-install-recommends pkg-one pkg-two" "$CALLS" ||
    fail "apt-get was called as: $(cat "$CALLS")"
if [ "$(id -u)" -ne 0 ]; then grep -q -x sudo "$CALLS" || fail "apt-get ran without sudo"; fi

# Nothing missing: one line, or with -q (make run's), nothing at all; apt-get is not called.
rm -f "$CALLS"
out=$(PATH="$work/bin:$PATH" "$deps" "sh dash the shell")
[ "$out" = "install-deps: nothing missing" ] || fail "nothing missing: '$out'"
out=$(PATH="$work/bin:$PATH" "$deps" -q "sh dash the shell")
[ -z "$out" ] || fail "nothing missing with -q: '$out'"
[ ! -e "$CALLS" ] || fail "apt-get was called with nothing missing: $(cat "$CALLS")"

# No apt-get: what is missing, and why, and status 0 (the tests that need it skip).
mkdir "$work/no-apt"
for tool in bash env sed id cat printf; do
    ln -s "$(command -v "$tool")" "$work/no-apt/$tool" 2>/dev/null || true
done
out=$(PATH="$work/no-apt" "$deps" "/nonexistent/one.h pkg-one the first package")
want="install-deps: no apt-get here; these are missing (the tests that need them skip):
  pkg-one                the first package"
[ "$out" = "$want" ] || fail "without apt-get install-deps said:
$out"

echo "install-deps says what it installs and why before apt-get runs"
