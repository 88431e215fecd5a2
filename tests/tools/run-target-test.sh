#!/usr/bin/env bash
# Checks what the run and test commands of tools/dev.sh build: the run
# command builds the target wren_run alone, which holds the unit, its
# console, the updater and what the run copies, and no test program or
# benchmark; the test command builds everything; both take their job count
# from WREN_JOBS (else the cores). tools/dev.sh runs here over stand-ins for
# cmake, ctest, dpkg-query and the unit, which write down how they were
# called.
#   run-target-test.sh BUILD
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build=$1
failures=0
fail() {
    echo "$*"
    failures=$((failures + 1))
}

# What the target builds, from the build's own rules: every command it
# needs, up to date or not.
if [ -f "$build/build.ninja" ]; then
    commands=$(ninja -C "$build" -t commands wren_run 2>&1) || fail "ninja knows no target wren_run: $commands"
    made=$(grep -oE -- '-o [^ ]+' <<<"$commands" | cut -c4-)
    for needed in Source/Wren tools/wrenctl/wrenctl updater/WrenUpdater updater/wrenpack; do
        grep -qxF -- "$needed" <<<"$made" || fail "wren_run does not build $needed"
    done
    # The demo media are the generators' (none where another tree wrote them).
    stamps=(assets.stamp)
    ninja -C "$build" -t commands wren_demo_card | grep -q 'demo-card.stamp' && stamps+=(demo-card.stamp demo-discs.stamp)
    for stamp in "${stamps[@]}"; do
        grep -qF -- "assets/$stamp" <<<"$commands" || fail "wren_run does not write assets/$stamp"
    done
    extra=$(grep -E '^(tests|bench|fuzz)/' <<<"$made" | head -5)
    [ -z "$extra" ] || fail "wren_run builds what the run does not need: $extra"
fi

# The commands over stand-ins.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/build/Source" "$work/build/assets/unit" "$work/build/assets/demo-board" "$work/root"
touch "$work/build/build.ninja"
for tool in cmake ctest; do
    printf '#!/bin/sh\necho %s "$@" >>"%s/calls"\n' "$tool" "$work" >"$work/bin/$tool"
done
# Every package installed, so that nothing is installed for real.
printf '#!/bin/sh\nfor p in "$@"; do case $p in -*) ;; *) echo "$p installed" ;; esac; done\n' >"$work/bin/dpkg-query"
for tool in apt-get sudo; do
    printf '#!/bin/sh\necho %s "$@" >>"%s/calls"\nexit 1\n' "$tool" "$work" >"$work/bin/$tool"
done
printf '#!/bin/sh\necho Wren "$@" >>"%s/calls"\n' "$work" >"$work/build/Source/Wren"
chmod +x "$work/bin/"* "$work/build/Source/Wren"
run() {
    : >"$work/calls"
    env PATH="$work/bin:$PATH" WREN_BUILD_DIR="$work/build" WREN_ROOT="$work/root" "$@" >"$work/out" 2>&1
}
expect() {
    grep -qxF -- "$1" "$work/calls" || fail "$2: no \"$1\" among the calls: $(tr '\n' ';' <"$work/calls") $(cat "$work/out")"
}
cores=$(nproc)

run bash "$repo/tools/dev.sh" run --exit-after 5
expect "cmake --build $work/build --parallel $cores --target wren_run" "run"
expect "Wren --exit-after 5" "run"
run env WREN_JOBS=2 bash "$repo/tools/dev.sh" run
expect "cmake --build $work/build --parallel 2 --target wren_run" "run, WREN_JOBS=2"

run bash "$repo/tools/dev.sh" test -R NONE
expect "cmake --build $work/build --parallel $cores" "test"
expect "ctest --test-dir $work/build --parallel $((2 * cores)) --output-on-failure -R NONE" "test"
run env WREN_JOBS=3 bash "$repo/tools/dev.sh" test
expect "cmake --build $work/build --parallel 3" "test, WREN_JOBS=3"
expect "ctest --test-dir $work/build --parallel 6 --output-on-failure" "test, WREN_JOBS=3"

for bad in 0 x -1 ""; do
    if run env WREN_JOBS="$bad" bash "$repo/tools/dev.sh" run; then
        fail "WREN_JOBS=\"$bad\" was taken"
    elif [ -s "$work/calls" ]; then
        fail "WREN_JOBS=\"$bad\": something ran: $(cat "$work/calls")"
    fi
done

[ "$failures" -eq 0 ] && echo "run-target-test: passed"
exit $((failures > 0))
