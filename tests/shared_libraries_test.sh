#!/bin/sh
# The statically linked tool names the C library and its loader alone as shared libraries: each
# other one (the math library, the C++ runtime, SQLite, nettle) would be loaded by every run.
#   shared_libraries_test.sh PCGDUMP
set -eu
if ! command -v readelf >/dev/null; then
    echo "SKIPPED: readelf (Debian: binutils) is needed to read the tool's dynamic section"
    exit 77
fi
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
status=0
for library in $needed; do
    case $library in
    libc.so.* | ld-linux*.so.*) ;;
    *)
        echo "FAIL: $1 needs $library"
        status=1
        ;;
    esac
done
case $needed in
*libc.so.*) ;;
*)
    echo "FAIL: $1 names no C library (readelf found: $needed)"
    status=1
    ;;
esac
[ "$status" = 0 ] && echo "ok: $1 needs" $needed
exit $status
