#!/bin/sh
# Lists the includes between the project's folders and fails on one that crosses a layer the
# wrong way: an output form or a listing that includes the driver, the page or the comparison
# that includes the report's listings, the format that includes anything above it, or pcgdump
# -r's reading of documents or the catalogue that includes any form or the driver.
#   tests/include_layers_test.sh SOURCE_DIR
set -u
cd "$1" || exit 2
status=0
# Folder, and the folders it may not include from.
while read -r folder forbidden; do
    for file in "$folder"/*.h "$folder"/*.cpp; do
        [ -e "$file" ] || continue
        for other in $forbidden; do
            grep -n "^#include \"$other/" "$file" | while IFS= read -r line; do
                echo "$file includes from $other/: ${line#*:}"
            done
            if grep -q "^#include \"$other/" "$file"; then status=1; fi
        done
    done
done <<'LAYERS'
format driver listing json html diff
json driver listing html diff
html driver listing json diff
diff driver listing json html
listing driver json html diff
output driver listing json html diff format
revert driver listing json html diff
catalog driver listing json html diff
LAYERS
# The arrows there are, for the log.
echo "includes between folders:"
for file in */*.h */*.cpp; do
    [ -e "$file" ] || continue
    from=${file%%/*}
    grep -o '^#include "[a-z_]*/' "$file" | sed 's/#include "//; s#/##' | while read -r to; do
        [ "$to" != "$from" ] && echo "  $from -> $to"
    done
done | sort | uniq -c
exit $status
