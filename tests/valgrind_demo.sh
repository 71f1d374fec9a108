#!/bin/sh
# Dumps a file under valgrind's memcheck: a memory error or a leak fails the run with 99, and a
# clean run answers the tool's own exit status. Without valgrind the run is skipped with 77.
#   valgrind_demo.sh PCGDUMP FILE
if ! command -v valgrind >/dev/null 2>&1; then
    echo "valgrind is not installed: the memcheck run of the dump is skipped"
    exit 77
fi
exec valgrind --quiet --error-exitcode=99 --leak-check=full "$1" "$2" >/dev/null
