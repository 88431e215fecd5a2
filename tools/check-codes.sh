#!/usr/bin/env bash
# Checks that Wren's code names its codes: a number in Source/ that equals a
# distinctive named code must be written by its name.
#
# The codes checked are the enumerators of the headers in Source/base/
# (ShellIds.h: view ids, actions, keys, buttons and timers; ModelCodes.h:
# model ids and model actions; DeviceSourceCodes.h: the device sources'
# actions) whose value has four or five digits. Smaller values (device
# numbers, notification codes, kinds of a model's notices) collide with
# coordinates, sizes and counts and are not checked. A value that is a
# multiple of 1000 or a power of two is not checked either: such a number
# reads as a duration or a buffer size far more often than as a code (this
# leaves out MODELID_CENTER and the timers TM_SCREENSAVER, TM_FACTORYRESET
# and TM_POPUPTIMEOUT), except a view id (FID_*), which is always checked. The framework's action kinds
# (AEV_*) are not checked: the micom's event numbers share their range.
#
# Enumerator definitions (NAME = number,) are where the numbers belong and
# are not counted; comments and strings are not code. Lists each literal
# found as file:line: number (NAME) and fails when there is one.
#
# Usage: tools/check-codes.sh [ROOT]   (ROOT: the tree to check, by default
# this repository; the tests run it on a copy with a planted literal).
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"
python3 - <<'PY'
import pathlib, re, sys

ids = {}
for header in sorted(pathlib.Path('Source/base').glob('*.h')):
    for m in re.finditer(r'\b([A-Z][A-Z0-9]*_[A-Z0-9_]+)\s*=\s*(\d+)\s*[,}]', header.read_text()):
        value = int(m.group(2))
        name = m.group(1)
        round_number = value % 1000 == 0 or value & (value - 1) == 0
        if 1000 <= value <= 99999 and (name.startswith('FID_') or not round_number):
            ids.setdefault(value, []).append(name)

enumerator = re.compile(r'^\s*[A-Z][A-Z0-9_]*\s*=\s*\d+\s*,?\s*(//.*)?$')
literal = re.compile(r'(?<![\w.])(\d{4,5})(?![\w.])')

def code_only(line, state):
    # Drops comments and string or character literals; state carries an
    # open block comment to the next line.
    out, i = [], 0
    while i < len(line):
        if state['block']:
            end = line.find('*/', i)
            if end < 0:
                return ''.join(out)
            state['block'], i = False, end + 2
        elif line.startswith('//', i):
            break
        elif line.startswith('/*', i):
            state['block'], i = True, i + 2
        elif line[i] in '"\'':
            quote, i = line[i], i + 1
            while i < len(line) and line[i] != quote:
                i += 2 if line[i] == '\\' else 1
            i += 1
        else:
            out.append(line[i])
            i += 1
    return ''.join(out)

found = []
for path in sorted(pathlib.Path('Source').rglob('*')):
    if path.suffix not in ('.cpp', '.h'):
        continue
    state = {'block': False}
    for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        code = code_only(line, state)
        if enumerator.match(code):
            continue
        for m in literal.finditer(code):
            value = int(m.group(1))
            if value in ids:
                found.append(f'{path}:{number}: {value} ({" or ".join(ids[value])})')
if found:
    print('Codes written as numbers (use the name):')
    print('\n'.join('  ' + f for f in found))
    sys.exit(1)
PY
