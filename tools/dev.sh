#!/usr/bin/env bash
# Sets up, builds and runs the project on Debian 12.
#   tools/dev.sh run [Wren options]   install what is missing, build what the
#                                     unit needs (the target wren_run), run Wren
#   tools/dev.sh test [ctest options] install what is missing, build everything,
#                                     run every test (or those the options choose)
# WREN_JOBS: the build's job count (default: the cores); the tests run twice
# as many cases at once. Safe to run again: packages already present and an
# up-to-date build cost a few seconds.
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$(pwd)
BUILD=${WREN_BUILD_DIR:-$ROOT/build}
JOBS=${WREN_JOBS-$(nproc)}
if ! [[ $JOBS =~ ^[1-9][0-9]*$ ]]; then
    echo "$0: WREN_JOBS must be a job count (1 or more), not \"$JOBS\"" >&2
    exit 2
fi

PACKAGES=(
    g++ cmake ninja-build pkg-config ccache lld
    libgtest-dev libgmock-dev libbenchmark-dev
    libpng-dev libjpeg62-turbo-dev libgif-dev libfreetype-dev fonts-nanum
    libsdl2-dev
    libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev libtag1-dev
    zlib1g-dev libminizip-dev libcairo2-dev fonts-material-design-icons-iconfont
)

install_missing() {
    # One query for all of them: the packages installed, by name.
    local installed missing=()
    # (dpkg-query fails when one of them is not known at all.)
    installed=$(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null |
        awk '$2 == "installed" { print $1 }' || true)
    for p in "${PACKAGES[@]}"; do
        grep -qxF -- "$p" <<<"$installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}

# build [target]: the whole tree, or the target alone.
build() {
    if [ ! -f "$BUILD/build.ninja" ]; then
        # The release build: what runs, what is measured, and what CI tests.
        cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build "$BUILD" --parallel "$JOBS" ${1:+--target "$1"}
}

case "${1:-}" in
run)
    shift
    install_missing
    # The unit, its console, the updater and what is copied below; the
    # suites and benchmarks are the test command's.
    build wren_run
    export WREN_ROOT=${WREN_ROOT:-$ROOT/unit}
    # The unit's drives, so that a package can be put on "\HDD" before the
    # first start; then the pictures and sounds the asset generator drew,
    # each only when it is missing there or older than the drawn one.
    mkdir -p "$WREN_ROOT"/{NAND,HDD,Windows}
    cp -r --update "$BUILD/assets/unit/." "$WREN_ROOT/"
    # The board's demo, which it starts from where it has stored none of its
    # own: radio stations, DMB and DAB channels, the phone's songs, the AUX
    # input's film (so that every source plays on a first run).
    cp -r --update "$BUILD/assets/demo-board/." "$WREN_ROOT/"
    exec "$BUILD/Source/Wren" "$@"
    ;;
test)
    shift
    install_missing
    build
    bash "$ROOT/tools/seed-costs.sh" "$BUILD"
    # Twice as many cases as cores: many of them spend their time waiting on
    # the programs they start (the unit, its console, the updater).
    ctest --test-dir "$BUILD" --parallel $((2 * JOBS)) --output-on-failure "$@" ||
        { rc=$?; bash "$ROOT/tools/failed-tails.sh" "$BUILD"; exit $rc; }
    ;;
*)
    echo "usage: $0 run [--exit-after MS] | test [ctest options]" >&2
    exit 2
    ;;
esac
