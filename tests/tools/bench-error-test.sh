#!/usr/bin/env bash
# Runs the program of two planted benchmarks on the benchmarks' own main
# (bench/support/PlantedErrorBench.cpp): whole, it must fail with status 1
# and name the benchmark that ended with an error and its message; the one
# that measures must pass alone.
set -uo pipefail
program="$1"
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
failures=0

"$program" >"$out" 2>&1
status=$?
if [[ $status -ne 1 ]] || ! grep -q "BM_Errors.*: planted error" "$out"; then
    echo "FAILED: the erroring benchmark: expected status 1 and its message, got status $status"
    cat "$out"
    failures=$((failures + 1))
fi

"$program" --benchmark_filter='^BM_Measures$' >"$out" 2>&1
status=$?
if [[ $status -ne 0 ]]; then
    echo "FAILED: the measuring benchmark alone: expected status 0, got $status"
    cat "$out"
    failures=$((failures + 1))
fi

[[ $failures -eq 0 ]] && echo "bench-error: every case as expected"
exit $((failures > 0))
