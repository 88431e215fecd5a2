# Checks that Wren's code names its codes: a number in Source/, in the
# tests of Wren (tests/wren/, tests/devices/, tests/common/, and tests/sim/ and
# tests/updater/, which drive a running unit) or in the simulated board
# (sim/) that equals a distinctive named code must be written by its name.
# The framework, the platform and their tests know nothing of Wren's codes:
# a number there that equals one is a number of their own. The simulated
# board sits below Source/ too and cannot include its names; it speaks the
# unit's wire (frames, window messages), where no code of the shell's
# belongs, with one exception: the board console's table of the views it
# names (sim/kit/BoardCommand.cpp), the view numbers as the unit's status
# line gives them. There a view id is the wire's value; any other code is
# not.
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
# and TM_POPUPTIMEOUT), except a view id (FID_*), which is always checked in
# Source/ (in sim/ and tests/, where clocks are run and stations tuned, a
# round view id such as FID_COLORKEY's 9000 is not).
# The framework's action kinds (AEV_*) are not checked: the micom's event
# numbers share their range.
#
# What fails:
# - such a number, decimal or hexadecimal, in code;
# - an enumerator outside Source/base/ defined as such a number
#   (MSC_PLAY = 3730): a code of a screen that is one of the shell's codes
#   is defined by the shell's name (MSC_PLAY = BTN_PLAYPAUSE);
# - an include by a relative path ("../"): code includes from the top of
#   the tree, which is what keeps the layers apart.
# Source/base/'s own enumerator definitions are where the numbers belong;
# comments and strings are not code. A number of a test that only happens to
# equal a code (a frequency, a duration, a sector) says so in its line's
# comment: "// ... not a code". Lists each finding as
# file:line: what (NAME) and fails when there is one.
#
# One id, one name: an id that two groups of codes define by their own
# number under two names (each *Codes.h of Source/ is a group, and
# Source/base/ is one) fails, named where the second defines it; it is
# named once, in Source/base/ when groups side by side share it or in the
# lower group's header, and the other group defines its own name by that
# one. Not held to the rule, each for its reason:
# - values outside 1000 ... 99999, and round values (multiples of 1000 and
#   powers of two): durations and sizes, as above;
# - values written in hexadecimal: bit masks and wire bytes, not ids;
# - negative ids: labels a screen draws for itself and never looks up;
# - the ids in SCREEN_LOCAL below: children of a screen (its pages, buttons
#   and texts), whose ids are unique only within that screen, so two
#   screens may give one number two meanings.
#
# Usage: tools/check-codes.sh [ROOT ...]   (ROOT: a tree to check, by
# default this repository; the tests run it once on many copies with
# planted lines, each then reported as "ROOT: clean" or "ROOT: findings").
set -euo pipefail
if (($# == 0)); then
    set -- "$(dirname "$0")/.."
fi
python3 - "$@" <<'PY'
import os, pathlib, re, sys

# Children of screens whose ids are unique only within their screen: the
# number is shared, the meaning is not.
SCREEN_LOCAL = {
    3300: 'the first page of a sheet: the Bluetooth sheet, the broadcast control page',
    3752: 'a sheet\'s third search button: fast search on media views, seek hold on radio views',
    3753: 'and its fourth',
    3770: 'a media view\'s tag button, the picture-in-picture page\'s album art',
    10003: 'a list page\'s first-page or page-up button',
    10004: 'and its last-page or page-down button',
    10020: 'a screen\'s level meter: the broadcast spectrum, the DVD disc page\'s meter',
    12150: 'the Bluetooth dial pad, the audio widget\'s level value',
}


enumerator = re.compile(r'^\s*[A-Z][A-Za-z0-9_]*\s*=\s*(\d+|0[xX][0-9a-fA-F]+)\s*,?\s*$')
literal = re.compile(r'(?<![\w.])(0[xX][0-9a-fA-F]+|\d{4,5})(?![\w.])')
relative_include = re.compile(r'^\s*#\s*include\s*"\.\./')
not_a_code = re.compile(r'//.*\bnot a code\b')

# Where a comment or a string or character literal may start.
comment_or_quote = re.compile(r'//|/\*|["\']')


def code_only(line, state):
    # Drops comments and string or character literals; state carries an
    # open block comment to the next line. The code between them is taken a
    # run at a time, up to the next mark that may open one.
    out, i = [], 0
    while i < len(line):
        if state['block']:
            end = line.find('*/', i)
            if end < 0:
                return ''.join(out)
            state['block'], i = False, end + 2
            continue
        mark = comment_or_quote.search(line, i)
        if not mark:
            out.append(line[i:])
            break
        out.append(line[i:mark.start()])
        i = mark.start()
        if line.startswith('//', i):
            break
        elif line.startswith('/*', i):
            state['block'], i = True, i + 2
        else:
            quote, i = line[i], i + 1
            while i < len(line) and line[i] != quote:
                i += 2 if line[i] == '\\' else 1
            i += 1
    return ''.join(out)

# The trees whose code may name Wren's codes, and the rest of the C++ tree.
coded = ('Source', 'sim', 'tests/wren', 'tests/devices', 'tests/common', 'tests/sim', 'tests/updater')
# The board console's table of views: view ids as the unit's wire gives them.
wire_views = (pathlib.Path('sim/kit/BoardCommand.cpp'),)
trees = ('Source', 'Lib_cpp', 'platform', 'sim', 'updater', 'tests', 'bench', 'fuzz', 'tools', 'assets')


def check(root):
    os.chdir(root)
    texts = {}

    def text(path):
        if path not in texts:
            texts[path] = path.read_text(encoding='utf-8')
        return texts[path]

    return check_numbers(text) + check_shared_ids(text)


def check_shared_ids(text):
    definition = re.compile(r'^\s*([A-Z][A-Za-z0-9_]*)\s*=\s*(-?\d+)\s*,?\s*(//.*)?$')
    first = {}  # value -> (name, group, where)
    found = []
    headers = sorted(p for p in pathlib.Path('Source').rglob('*.h')
                     if p.is_relative_to('Source/base') or p.name.endswith('Codes.h'))
    for header in headers:
        group = 'Source/base' if header.is_relative_to('Source/base') else str(header)
        for number, line in enumerate(text(header).splitlines(), 1):
            m = definition.match(line)
            if not m:
                continue
            name, value = m.group(1), int(m.group(2))
            if not 1000 <= value <= 99999 or value % 1000 == 0 or value & (value - 1) == 0:
                continue
            if value in SCREEN_LOCAL:
                continue
            where = f'{header}:{number}'
            if value not in first:
                first[value] = (name, group, where)
                continue
            other, other_group, other_where = first[value]
            if other_group != group and other != name:
                found.append(f'{where}: id {value} named {name} here and {other} at {other_where}'
                             ' (one id, one name)')
    return found


def check_numbers(text):
    ids = {}
    round_ids = set()
    view_ids = set()
    for header in sorted(pathlib.Path('Source/base').glob('*.h')):
        for m in re.finditer(r'\b([A-Z][A-Z0-9]*_[A-Z0-9_]+)\s*=\s*(\d+)\s*[,}]', text(header)):
            value = int(m.group(2))
            name = m.group(1)
            round_number = value % 1000 == 0 or value & (value - 1) == 0
            if 1000 <= value <= 99999 and (name.startswith('FID_') or not round_number):
                ids.setdefault(value, []).append(name)
                if round_number:
                    round_ids.add(value)
                if name.startswith('FID_'):
                    view_ids.add(value)

    def named(value):
        return ' or '.join(ids[value])

    found = []
    for top in trees:
        for path in sorted(pathlib.Path(top).rglob('*')):
            if path.suffix not in ('.cpp', '.h'):
                continue
            checks_codes = any(path.is_relative_to(tree) for tree in coded)
            in_base = path.is_relative_to('Source/base')
            state = {'block': False}
            for number, line in enumerate(text(path).splitlines(), 1):
                if relative_include.match(line):
                    found.append(f'{path}:{number}: relative include ({line.strip()})')
                    continue
                if not checks_codes:
                    continue
                code = code_only(line, state)
                definition = enumerator.match(code)
                if (definition and in_base) or (top != 'Source' and not_a_code.search(line)):
                    continue
                for m in literal.finditer(code):
                    digits = m.group(1)
                    value = int(digits, 0) if digits[:2] in ('0x', '0X') else int(digits)
                    if value not in ids or (top != 'Source' and value in round_ids):
                        continue
                    if path in wire_views and value in view_ids:
                        continue
                    what = 'enumerator restating' if definition else 'number'
                    found.append(f'{path}:{number}: {what} {digits} ({named(value)})')
    return found


failed = False
start = os.getcwd()
for root in sys.argv[1:]:
    found = check(os.path.join(start, root))
    failed = failed or bool(found)
    if len(sys.argv) > 2:
        print(f'{root}: ' + ('findings' if found else 'clean'))
    elif found:
        print('Codes written as numbers (use the name), ids with two names and relative includes:')
    for f in found:
        print('  ' + f)
sys.exit(1 if failed else 0)
PY
