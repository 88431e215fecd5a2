#!/usr/bin/env bash
# Runs tools/function-lengths.py on this repository (it must pass) and on
# small trees with one planted function each: a function of 81 lines, a
# constructor with initialisers and a member defined in its class must fail
# it; a function of 80 lines, a long table at namespace scope and braces in
# comments and strings must not.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
check="$repo/tools/function-lengths.py"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

expect() { # expect <pass|fail> <what> <tree>
    if python3 "$check" "$3" >"$scratch/out" 2>&1; then got=pass; else got=fail; fi
    if [[ "$got" != "$1" ]]; then
        echo "FAILED: $2: expected $1, got $got"
        cat "$scratch/out"
        failures=$((failures + 1))
    fi
}

# plant <tree> <head> <body lines> <tail>: Source/Planted.cpp with a head
# line, that many statement lines and a tail line.
plant() {
    mkdir -p "$1/Source" "$1/sim"
    {
        echo "$2"
        for ((i = 0; i < $3; i++)); do echo "    Step($i); // { not a brace"; done
        echo "$4"
    } >"$1/Source/Planted.cpp"
}

expect pass "the repository" "$repo"

plant "$scratch/long" "void Planted::Run(int a) const {" 79 "}"
expect fail "a function of 81 lines" "$scratch/long"
plant "$scratch/limit" "void Planted::Run(int a) const {" 78 "}"
expect pass "a function of 80 lines" "$scratch/limit"
plant "$scratch/ctor" "Planted::Planted() : m_a(1), m_b{2} {" 79 "}"
expect fail "a constructor of 81 lines" "$scratch/ctor"
plant "$scratch/member" "class Planted { void Run() override {" 79 "} };"
expect fail "a member defined in its class" "$scratch/member"
plant "$scratch/table" "const Row kRows[] = {" 79 "};"
expect pass "a table at namespace scope" "$scratch/table"
plant "$scratch/string" "const char* kText = \"{\"; void Run() {" 20 "} // }"
expect pass "braces in strings and comments" "$scratch/string"

[[ $failures -eq 0 ]] && echo "function-lengths: every case as expected"
exit $((failures > 0))
