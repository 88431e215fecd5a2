#!/usr/bin/env bash
# Runs tools/function-lengths.py on this repository (it must pass) and on
# small trees with one planted function each: a function of 81 lines, a
# constructor with initialisers and a member defined in its class must fail
# it; a function of 80 lines, a long table at namespace scope and braces in
# comments and strings must not. The repository and every tree are checked
# by one run of the script.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
check="$repo/tools/function-lengths.py"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

trees=("$repo")
whats=("the repository")
expected=(pass)

# plant <pass|fail> <what> <name> <head> <body lines> <tail>: a tree with
# Source/Planted.cpp of a head line, that many statement lines and a tail
# line, expected to pass or fail.
plant() {
    local tree="$scratch/$3"
    mkdir -p "$tree/Source" "$tree/sim"
    {
        echo "$4"
        for ((i = 0; i < $5; i++)); do echo "    Step($i); // { not a brace"; done
        echo "$6"
    } >"$tree/Source/Planted.cpp"
    trees+=("$tree")
    whats+=("$2")
    expected+=("$1")
}

plant fail "a function of 81 lines" long "void Planted::Run(int a) const {" 79 "}"
plant pass "a function of 80 lines" limit "void Planted::Run(int a) const {" 78 "}"
plant fail "a constructor of 81 lines" ctor "Planted::Planted() : m_a(1), m_b{2} {" 79 "}"
plant fail "a member defined in its class" member "class Planted { void Run() override {" 79 "} };"
plant pass "a table at namespace scope" table "const Row kRows[] = {" 79 "};"
plant pass "braces in strings and comments" string "const char* kText = \"{\"; void Run() {" 20 "} // }"

python3 "$check" "${trees[@]}" >"$scratch/out" 2>&1
declare -A verdict
while IFS= read -r out; do
    [[ "$out" == /*": clean" || "$out" == /*": findings" ]] && verdict[${out%: *}]=${out##*: }
done <"$scratch/out"
for i in "${!trees[@]}"; do
    got=missing
    [[ "${verdict[${trees[$i]}]-}" == clean ]] && got=pass
    [[ "${verdict[${trees[$i]}]-}" == findings ]] && got=fail
    if [[ "$got" != "${expected[$i]}" ]]; then
        echo "FAILED: ${whats[$i]}: expected ${expected[$i]}, got $got"
        cat "$scratch/out"
        failures=$((failures + 1))
    fi
done

[[ $failures -eq 0 ]] && echo "function-lengths: every case as expected"
exit $((failures > 0))
