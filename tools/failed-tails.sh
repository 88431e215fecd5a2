#!/usr/bin/env bash
# Prints the last lines of each case that failed in the last CTest run of a
# build folder, after the run's own summary:
#   tools/failed-tails.sh BUILD [LINES]
# A long case (a sanitized program's part runs many cases in one process)
# ends its output with what failed, a sanitizer's report or the last case
# begun; a reader of a shortened log still finds it at the log's end.
set -euo pipefail
build=$1
lines=${2:-80}
failed="$build/Testing/Temporary/LastTestsFailed.log"
log="$build/Testing/Temporary/LastTest.log"
[ -f "$failed" ] && [ -f "$log" ] || exit 0
cut -d: -f2- "$failed" | while IFS= read -r name; do
    echo "===== The end of the output of $name"
    awk -v name="$name" '
        /^[0-9]+\/[0-9]+ Testing: / { on = substr($0, index($0, ": ") + 2) == name; next }
        /^<end of output>$/ { on = 0 }
        on' "$log" | tail -n "$lines"
done
