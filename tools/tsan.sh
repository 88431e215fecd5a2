#!/usr/bin/env bash
# Builds the suites with ThreadSanitizer (GCC, build-tsan/, -O1 with line
# tables only) and runs them: the platform's threads, events, waits and
# cross-thread messages, the framework's worker threads, the 3D menu's loader
# thread and its GL context, the simulated peers' threads, the updater's.
#   tools/tsan.sh [ctest options]            every suite
#   tools/tsan.sh --suites A,B [ctest options]
#                                            only the test programs named
#                                            (e.g. platform_tests,pavo_tests)
#   tools/tsan.sh --threads [ctest options]  the cases of the code that runs
#                                            threads of its own: the board's
#                                            peers (sim_tests without the
#                                            console's walks), the device
#                                            bridges and the capture port
#                                            (device_tests), the media engine
#                                            (media_tests); builds only those
#                                            three programs and the libraries
#                                            below them
# Run the whole of it before landing a change that touches threads.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${WREN_TSAN_BUILD_DIR:-$PWD/build-tsan}
JOBS=${WREN_TSAN_JOBS:-$(nproc)}
targets=()
labels=()
# The demo media the suites read come from the release tree when there is
# one (WREN_BUILD_DIR, as tools/dev.sh): written there by uninstrumented
# generators (brought up to date here first), they cost this tree nothing;
# its own generators, instrumented, would take minutes. Without a release
# tree this tree writes its own.
RELEASE=${WREN_BUILD_DIR:-$PWD/build}
configure() {
    local media=()
    if [ -f "$RELEASE/build.ninja" ]; then
        cmake --build "$RELEASE" --parallel "$JOBS" --target wren_demo_card
        media=(-DWREN_DEMO_MEDIA_FROM="$RELEASE/assets")
    fi
    if [ ! -f "$BUILD/build.ninja" ]; then
        cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DWREN_SANITIZE=thread -DWREN_BUILD_BENCH=OFF "${media[@]}"
    fi
}
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp"
if [ "${1:-}" = --threads ]; then
    shift
    configure
    # sim_tests builds without the unit here (tests/CMakeLists.txt): its
    # walks are left out.
    cmake --build "$BUILD" --parallel "$JOBS" --target sim_tests media_tests device_tests
    ctest --test-dir "$BUILD" --parallel "$JOBS" --output-on-failure \
        -L '^(sim_tests|media_tests|device_tests)$' -E '^BoardConsole' "$@"
    exit 0
fi
if [ "${1:-}" = --suites ]; then
    IFS=, read -ra targets <<<"$2"
    shift 2
    labels=(-L "^($(IFS='|'; echo "${targets[*]}"))\$")
fi
configure
cmake --build "$BUILD" --parallel "$JOBS" ${targets[@]:+--target "${targets[@]}"}
ctest --test-dir "$BUILD" --parallel "$JOBS" --output-on-failure "${labels[@]}" "$@"
