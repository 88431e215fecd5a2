#!/usr/bin/env bash
# Builds every suite with ThreadSanitizer (GCC, build-tsan/, -O1 with line
# tables only) and runs it: the platform's threads, events, waits and
# cross-thread messages, the framework's worker threads, the 3D menu's loader
# thread and its GL context, the simulated peers' threads, the updater's.
# Run it before landing a change that touches threads; it is too long for CI
# on two cores beside the release and the AddressSanitizer suites.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${WREN_TSAN_BUILD_DIR:-$PWD/build-tsan}
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DWREN_SANITIZE=thread -DWREN_BUILD_BENCH=OFF
fi
cmake --build "$BUILD" --parallel "$(nproc)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp"
ctest --test-dir "$BUILD" --parallel "$(nproc)" --output-on-failure "$@"
