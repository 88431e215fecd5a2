#!/usr/bin/env bash
# Checks the documents against the tree: every command `wrenctl --help`
# lists is in docs/board.md as the help writes it (its words up to the first
# argument, which is in capitals or brackets), at the start of a code span;
# every folder the README's layout table names exists.
#   docs-test.sh WRENCTL
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
wrenctl=$1
failures=0

# The board's tables write a bar inside a command as "\|".
board=$(sed 's/\\|/|/g' "$repo/docs/board.md")
help=$("$wrenctl" --help) || { echo "wrenctl --help failed"; exit 1; }
commands=0
while IFS= read -r line; do
    words=()
    for word in ${line%%  *}; do
        [[ $word =~ [A-Z\[] ]] && break
        words+=("$word")
    done
    command="${words[*]}"
    commands=$((commands + 1))
    # (The shell's own match: a grep a command costs more than the test.)
    if [[ "$board" != *"\`$command"* ]]; then
        echo "docs/board.md does not list \"$command\" (wrenctl --help: $line)"
        failures=$((failures + 1))
    fi
done < <(sed -n '/^Drives the board/,/^Views/p' <<<"$help" | grep -E '^[a-z]')
if [ "$commands" -lt 20 ]; then
    echo "wrenctl --help listed $commands commands: its form is not the one read here"
    failures=$((failures + 1))
fi

folders=0
while IFS= read -r folder; do
    folders=$((folders + 1))
    if [ ! -d "$repo/$folder" ]; then
        echo "README.md's layout names $folder, which is no folder of the tree"
        failures=$((failures + 1))
    fi
done < <(sed -n '/^## Layout/,/^## /p' "$repo/README.md" | sed -nE 's/^\| `([^`]+)` \|.*/\1/p')
if [ "$folders" -lt 5 ]; then
    echo "README.md's layout table names $folders folders: its form is not the one read here"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "docs: $commands commands, $folders folders"
exit $((failures > 0))
