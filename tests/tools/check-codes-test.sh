#!/usr/bin/env bash
# Runs tools/check-codes.sh on this repository (it must pass) and on small
# copies of Source/base/ with one planted line each: a named code written as
# a number in code must fail the check; the same number in a comment, a
# string or an enumerator definition, and a round duration or size that
# equals a code, must not.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
check="$repo/tools/check-codes.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

expect() { # expect <pass|fail> <what> <tree>
    if bash "$check" "$3" >"$scratch/out" 2>&1; then got=pass; else got=fail; fi
    if [[ "$got" != "$1" ]]; then
        echo "FAILED: $2: expected $1, got $got"
        cat "$scratch/out"
        failures=$((failures + 1))
    fi
}

expect pass "the repository" "$repo"

# Each case: expected outcome | planted line.
cases=(
    "fail|int view = 5202;"
    "fail|const int colourKey = 9000;"
    "fail|if (model == 8218) return;"
    "fail|Send(13901, AEV_DEFAULT);"
    "fail|constexpr DWORD kSecondZone = 10350;"
    "pass|int view = FID_FM; // 5202 is the first FM view"
    "pass|const char* text = \"5202\";"
    "pass|/* 8218 */ int model = MODELID_DMB;"
    "pass|    FID_PLANTED = 5202,"
    "pass|constexpr int kDelayMs = 30000;"
    "pass|char buffer[4096];"
    "pass|int x = 520, y = 52020;"
)
index=0
for row in "${cases[@]}"; do
    index=$((index + 1))
    tree="$scratch/tree$index"
    mkdir -p "$tree/Source/planted"
    cp -r "$repo/Source/base" "$tree/Source/"
    printf '%s\n' "${row#*|}" >"$tree/Source/planted/Planted.cpp"
    expect "${row%%|*}" "case $index (${row#*|})" "$tree"
done

if ((failures)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
