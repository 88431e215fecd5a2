#!/usr/bin/env bash
# tools/seed-costs.sh BUILD: gives a test tree that has no case times of its
# own yet those of an earlier whole run (tests/ctest-costs.txt), so that
# ctest starts the longest cases first and none of them starts last and runs
# on alone at the end. A run writes the tree's own times over them.
set -euo pipefail
costs=$1/Testing/Temporary/CTestCostData.txt
[ -f "$costs" ] && exit 0
mkdir -p "$(dirname "$costs")"
cp "$(dirname "$0")/../tests/ctest-costs.txt" "$costs"
