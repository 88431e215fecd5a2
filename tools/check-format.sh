#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted with its
# .clang-format (Debian 12's clang-format 14); lists the files that are not.
# `tools/check-format.sh --fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q clang-format
fi
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# The files in batches, one clang-format a core: each reports a file that
# differs as "FILE:LINE:COL: error: ..." on its error output.
report=$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 64 -P "$(nproc)" clang-format --dry-run --Werror 2>&1 >/dev/null || true)
mapfile -t bad < <(grep -oE '^[^:]+:[0-9]+:[0-9]+: (error|warning)' <<<"$report" | cut -d: -f1 | sort -u)
if [ -n "$report" ] && [ ${#bad[@]} -eq 0 ]; then
    # clang-format failed on its own (a file it could not read): say what it said.
    printf '%s\n' "$report" >&2
    exit 1
fi
if [ ${#bad[@]} -gt 0 ]; then
    printf 'Not formatted (run tools/check-format.sh --fix):\n' >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "Formatting: ${#files[@]} files checked"
