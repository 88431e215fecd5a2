#!/usr/bin/env bash
# Runs tools/check-codes.sh on this repository (it must pass) and on small
# copies of Source/base/'s headers with one planted line each, in a file of
# Source/, of the tests of Wren, of the simulated board or of the layers
# below: a named code written as a number in Wren's code or tests or in the
# simulated board (decimal or hexadecimal), an enumerator outside
# Source/base/ restating one, and an include by a relative path anywhere
# must fail the check; the same number in a comment, a string or an
# enumerator of Source/base/, a round duration or size that equals a code, a
# number marked as no code, a view id in the board console's table of views,
# and a number of the framework or the platform must not. One id given its
# own number under two names by two groups of codes (*Codes.h) fails; the
# second named by the first, a child id that is unique only within its
# screen, a negative label id, a value in hexadecimal, a round duration and
# a header that is not a group of codes pass. The repository and every tree
# are checked by one run of the script.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
check="$repo/tools/check-codes.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0

# Each case: expected outcome | folder of the planted file (or the file
# itself) | planted line.
cases=(
    "fail|Source/planted|int view = 5202;"
    "fail|Source/planted|const int colourKey = 9000;"
    "fail|Source/planted|if (model == 8218) return;"
    "fail|Source/planted|Send(13901, AEV_DEFAULT);"
    "fail|Source/planted|constexpr DWORD kSecondZone = 10350;"
    "fail|Source/planted|int view = 0x1452;"
    "fail|Source/planted|    MSC_PLAY = 3730,"
    "fail|Source/planted|    MSC_NEXT = 0xE9D"
    "fail|Source/planted|#include \"../base/ShellIds.h\""
    "fail|Source/planted|Wait(5100); // not a code"
    "fail|tests/wren/planted|EXPECT_EQ(view, 5202);"
    "fail|tests/wren/planted|EXPECT_EQ(view, 0x1452);"
    "fail|tests/wren/planted|    kPlantedView = 5202,"
    "fail|tests/sim/planted|board.Post(5202, 0);"
    "fail|tests/updater/planted|ASSERT_TRUE(WaitForView(10045));"
    "fail|tests/pavo/planted|#include \"../common/Screenshot.h\""
    "fail|sim/planted|#include \"../platform/io/Io.h\""
    "fail|bench/planted|#include \"../tests/common/VCardStream.h\""
    "pass|Source/planted|int view = FID_FM; // 5202 is the first FM view"
    "pass|Source/planted|const char* text = \"5202\";"
    "pass|Source/planted|/* 8218 */ int model = MODELID_DMB;"
    "pass|Source/base|    FID_PLANTED = 5202,"
    "pass|Source/planted|    MSC_PLAY = BTN_PLAYPAUSE,"
    "pass|Source/planted|constexpr int kDelayMs = 30000;"
    "pass|Source/planted|char buffer[4096];"
    "pass|Source/planted|int x = 520, y = 52020;"
    "pass|Source/planted|WCHAR jamo = u'\u314B';"
    "pass|tests/wren/planted|EXPECT_EQ(view, FID_FM);"
    "pass|tests/wren/planted|Wait(5100); // milliseconds: not a code"
    "pass|tests/wren/planted|clock.Advance(9000);"
    "pass|tests/wren/planted|#include \"tests/common/Screenshot.h\""
    "pass|tests/pavo/planted|int id = 5202;"
    "fail|sim/planted|board.Post(5202, 0);"
    "fail|sim/planted|Notify(0x1452);"
    "fail|sim/kit/BoardCommand.cpp|Notify(12104);"
    "fail|tests/common/planted|EXPECT_EQ(view, 5202);"
    "pass|sim/kit/BoardCommand.cpp|        {5202, \"FM radio\"},"
    "pass|sim/planted|int level = 5202; // a level: not a code"
    "pass|sim/planted|clock.Advance(9000);"
    "pass|tests/platform/planted|int id = 5202;"
    "fail|Source/ui/PlantedCodes.h|    PLANTED_TITLE = 11777,"
    "pass|Source/ui/PlantedCodes.h|    PLANTED_TITLE = FIX_TITLE,"
    "pass|Source/ui/PlantedCodes.h|    PLANTED_PAGE = 3300,"
    "pass|Source/ui/PlantedCodes.h|    PLANTED_LABEL = -4020,"
    "pass|Source/ui/PlantedCodes.h|    PLANTED_MASK = 0x2DE1,"
    "pass|Source/ui/PlantedCodes.h|    PLANTED_WAIT = 5000,"
    "pass|Source/ui/Planted.h|    PLANTED_TITLE = 11777,"
)
# A group of codes every tree holds, for the planted groups to meet.
fixture='    FIX_TITLE = 11777,
    FIX_PAGE = 3300,
    FIX_LABEL = -4020,
    FIX_MASK = 11745,
    FIX_WAIT = 5000,'
# The trees are written by the shell itself (one mkdir for all their
# folders, the headers of Source/base/, where the codes are, read once): a
# process per case would cost more than the check.
base=()
for header in "$repo"/Source/base/*.h; do
    base+=("${header##*/}")
done
declare -A text
for name in "${base[@]}"; do
    mapfile -d '' content <"$repo/Source/base/$name"
    text[$name]="${content[0]-}"
done
trees=()
files=()
folders=()
expected=()
whats=()
index=0
for row in "${cases[@]}"; do
    index=$((index + 1))
    tree="$scratch/tree$index"
    folder="${row#*|}"
    folder="${folder%%|*}"
    line="${row#*|*|}"
    file="$folder/Planted.cpp"
    if [[ "$folder" == *.cpp || "$folder" == *.h ]]; then
        file="$folder"
        folder="${folder%/*}"
    fi
    folders+=("$tree/Source/base" "$tree/Source/screens/fixture" "$tree/$folder")
    trees+=("$tree")
    files+=("$tree/$file|$line")
    expected+=("${row%%|*}")
    whats+=("case $index ($folder: $line)")
done
mkdir -p "${folders[@]}"
for i in "${!trees[@]}"; do
    tree="${trees[$i]}"
    for name in "${base[@]}"; do
        printf '%s' "${text[$name]}" >"$tree/Source/base/$name"
    done
    printf '%s\n' "$fixture" >"$tree/Source/screens/fixture/FixtureCodes.h"
    printf '%s\n' "${files[$i]#*|}" >>"${files[$i]%%|*}"
done

# One run of the check: the repository first (it must pass), then every tree.
bash "$check" "$repo" "${trees[@]}" >"$scratch/out" 2>&1
declare -A verdict
while IFS= read -r out; do
    [[ "$out" == /*": clean" || "$out" == /*": findings" ]] && verdict[${out%: *}]=${out##*: }
done <"$scratch/out"
if [[ "${verdict[$repo]-}" != clean ]]; then
    echo "FAILED: the repository must pass"
    cat "$scratch/out"
    failures=$((failures + 1))
fi
for i in "${!trees[@]}"; do
    got=missing
    [[ "${verdict[${trees[$i]}]-}" == clean ]] && got=pass
    [[ "${verdict[${trees[$i]}]-}" == findings ]] && got=fail
    if [[ "$got" != "${expected[$i]}" ]]; then
        echo "FAILED: ${whats[$i]}: expected ${expected[$i]}, got $got"
        awk -v root="${trees[$i]}: " 'index($0, root) == 1 { on = 1; next } on && /^  / { print; next } { on = 0 }' "$scratch/out"
        failures=$((failures + 1))
    fi
done

if ((failures)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
