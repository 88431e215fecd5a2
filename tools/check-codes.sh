#!/usr/bin/env bash
# Checks that Wren's code names its view ids: a number in Source/ that equals
# a view id of Source/base/ShellIds.h (FID_...) must be written by its name.
# Enumerator definitions (NAME = number,) are where the numbers belong and
# are not counted; comments and strings are not code. Lists each literal
# found as file:line: number (NAME) and fails when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
python3 - <<'PY'
import pathlib, re, sys

ids = {}
for m in re.finditer(r'\b(FID_[A-Z0-9_]+)\s*=\s*(\d+)', pathlib.Path('Source/base/ShellIds.h').read_text()):
    ids.setdefault(int(m.group(2)), m.group(1))

enumerator = re.compile(r'^\s*[A-Z][A-Z0-9_]*\s*=\s*\d+\s*,?\s*(//.*)?$')
literal = re.compile(r'(?<![\w.])(\d{3,5})(?![\w.])')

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
                found.append(f'{path}:{number}: {value} ({ids[value]})')
if found:
    print('View ids written as numbers (use the name):')
    print('\n'.join('  ' + f for f in found))
    sys.exit(1)
PY
