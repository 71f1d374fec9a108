#!/bin/sh
# Stands in for a test that cannot run in this build, and says why: status 77, a skip.
#   skip_test.sh REASON...
echo "SKIPPED: $*"
exit 77
