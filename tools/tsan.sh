#!/usr/bin/env bash
# Builds the suites with ThreadSanitizer (GCC, build-tsan/, -O1 with line
# tables only) and runs them: the platform's threads, events, waits and
# cross-thread messages, the framework's worker threads, the 3D menu's loader
# thread and its GL context, the simulated peers' threads, the updater's.
#   tools/tsan.sh [ctest options]            every suite
#   tools/tsan.sh --suites A,B [ctest options]
#                                            only the test programs named
#                                            (e.g. platform_tests,pavo_tests)
# Run the whole of it before landing a change that touches threads; CI runs
# the thread-heavy programs (the platform's and the framework's).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${WREN_TSAN_BUILD_DIR:-$PWD/build-tsan}
targets=()
labels=()
if [ "${1:-}" = --suites ]; then
    IFS=, read -ra targets <<<"$2"
    shift 2
    labels=(-L "^($(IFS='|'; echo "${targets[*]}"))\$")
fi
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DWREN_SANITIZE=thread -DWREN_BUILD_BENCH=OFF
fi
cmake --build "$BUILD" --parallel "$(nproc)" ${targets[@]:+--target "${targets[@]}"}
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp"
ctest --test-dir "$BUILD" --parallel "$(nproc)" --output-on-failure "${labels[@]}" "$@"
