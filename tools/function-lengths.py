#!/usr/bin/env python3
"""Lists the functions of Source/ and sim/ longer than 80 lines and fails when
one is not among the exceptions below.

    python3 tools/function-lengths.py [--max-lines 80] [--all] [ROOT...]

(ROOT: a tree to check, by default this repository; with several, each is
reported as "ROOT: clean" or "ROOT: findings" followed by its lines.)

A function's length is the lines from its signature's first line to its
closing brace. Functions are found by their braces: a brace outside any
function whose text before it ends in a parameter list (with qualifiers, a
trailing return type or a constructor's initialisers) opens one; lambdas and
blocks inside a function count as the function's own lines. Comments and
literals are read as blanks, so a brace in them counts for nothing.

An exception is a function that is long because what it says is a table or a
sequence that reads best in one place; each is listed with its reason and the
length it may reach, so that it cannot grow unseen."""
import argparse
import os
import re
import sys

# file, function: (the most lines it may have, why it may be long)
EXCEPTIONS = {
    ("sim/BoardPeers.cpp", "BoardPeers"): (135, "the board's table of peers, one row each with its help and path words"),
    ("sim/media/DmbRunTime.cpp", "CDmbRunTime::Answer"): (95, "the DMB module's answer to each command, one case each"),
    ("sim/media/IpodDatabase.cpp", "CIpodDatabase::Answer"): (131, "the iPod's answer to each command, one case each"),
    ("sim/media/DvdDeckData.cpp", "CDvdDeckData::TakeQuery"): (95, "the deck's answer to each data-disc query, one case each"),
    ("Source/devices/ipod/IpodFrame.cpp", "IpodDecodeReply"): (102, "the iPod's replies decoded, one case each"),
    ("Source/devices/dvd/DvdBridgeReplies.cpp", "IxDVDBridge::OnPlayTime"):
        (108, "the play-time reply's fields, each read in the order the deck sends them"),
    ("Source/devices/dvd/DvdBridge.cpp", "IxDVDBridge::DiscInfoStep"):
        (83, "the disc information's queries in the order the deck answers them"),
}

FOLDERS = ("Source", "sim")
CONTROL = re.compile(r"\b(if|for|while|switch|catch|do|else|return|try)\s*$")
SIGNATURE_END = re.compile(
    r"\)\s*(const\b|override\b|final\b|noexcept\b|mutable\b|volatile\b|&&|&|->\s*[\w:<>,\s\*&]+|\s)*$", re.S)
INITIALISERS = re.compile(r"\)\s*(noexcept\s*)?:\s*[\w:]+\s*[({]", re.S)
# A constructor's initialiser list still open: a brace after a member's name
# initialises the member (m_b{2}).
BRACED_INITIALISER = re.compile(r"\)\s*(noexcept\s*)?:\s*[^;]*[\w>]\s*$", re.S)
BRACE_OR_END = re.compile(r"[{};]")
NAME = re.compile(r"([~\w:]+(?:\s*operator\s*[^\s(]+)?)\s*\($")


# Where a comment, a literal or a preprocessor line may start.
MARK = re.compile(r'//|/\*|R"|["\']|^#', re.M)


def blank(text):
    """Comments, strings and characters replaced by spaces (newlines kept).
    The code between them is taken a run at a time, up to the next mark that
    may open one."""
    out = []
    i, n = 0, len(text)
    while i < n:
        mark = MARK.search(text, i)
        if not mark:
            out.append(text[i:])
            break
        out.append(text[i:mark.start()])
        i = mark.start()
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == "R" and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(" " * (j - i))
            i = j
        elif c == "#" and (i == 0 or text[i - 1] == "\n"):
            j = i
            while True:
                k = text.find("\n", j)
                if k < 0:
                    k = n
                    break
                if text[k - 1] != "\\":
                    break
                j = k + 1
            out.append(re.sub(r"[^\n]", " ", text[i:k]))
            i = k
    return "".join(out)


def functions(text):
    """(name, first line, last line) of every function body in the text."""
    code = blank(text)
    found = []
    stack = []  # True where the brace opened a function or lies inside one
    header_start = 0
    for brace in BRACE_OR_END.finditer(code):  # nothing else changes what is read
        i, c = brace.start(), brace.group()
        if c == "{":
            inside = bool(stack) and stack[-1]
            if not inside and BRACED_INITIALISER.search(code[header_start:i]):
                stack.append("init")
                continue
            is_function = False
            if not inside:
                header = code[header_start:i]
                stripped = header.strip()
                if (SIGNATURE_END.search(stripped) or INITIALISERS.search(stripped)) \
                        and not CONTROL.search(stripped.split("(")[0]) and "=" not in stripped.split("(")[0]:
                    paren = stripped.find("(")
                    m = NAME.search(stripped[:paren + 1]) if paren >= 0 else None
                    if m and not stripped.startswith(("if", "for", "while", "switch")):
                        is_function = True
                        lead = len(header) - len(header.lstrip())
                        first = code.count("\n", 0, header_start + lead) + 1
                        stack.append(True)
                        found.append([m.group(1).replace(" ", ""), first, i])
                        header_start = i + 1
                        continue
            stack.append(inside)
            header_start = i + 1
        elif c == "}":
            if stack and stack[-1] == "init":
                stack.pop()
                continue
            if stack:
                was = stack.pop()
                if was and (not stack or not stack[-1]):
                    for f in reversed(found):
                        if len(f) == 3:
                            f.append(code.count("\n", 0, i) + 1)
                            break
            header_start = i + 1
        elif c == ";" and not (stack and stack[-1]):
            header_start = i + 1
    return [(f[0], f[1], f[3]) for f in found if len(f) == 4]


def check(root, max_lines, show_all):
    """The lines to print for one tree, and whether it fails."""
    lines = []
    failed = False
    seen = set()
    for folder in FOLDERS:
        for top, _, files in sorted(os.walk(os.path.join(root, folder))):
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(top, name)
                rel = os.path.relpath(path, root)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for function, first, last in functions(text):
                    length = last - first + 1
                    if length <= max_lines:
                        continue
                    allowed = EXCEPTIONS.get((rel, function))
                    if allowed:
                        seen.add((rel, function))
                    if allowed and length <= allowed[0]:
                        if show_all:
                            lines.append(f"{rel}:{first}: {function} {length} lines (allowed {allowed[0]}: {allowed[1]})")
                        continue
                    failed = True
                    limit = allowed[0] if allowed else max_lines
                    lines.append(f"{rel}:{first}: {function} is {length} lines (at most {limit})")
    for key in sorted(set(EXCEPTIONS) - seen):
        if not os.path.exists(os.path.join(root, key[0])):
            continue
        lines.append(f"{key[0]}: {key[1]} is listed as an exception but is no longer over the limit: take it off the list")
        failed = True
    return lines, failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--max-lines", type=int, default=80)
    parser.add_argument("--all", action="store_true", help="list every function over the limit, exceptions too")
    parser.add_argument("roots", nargs="*", default=[os.path.join(os.path.dirname(__file__), "..")])
    args = parser.parse_args()
    failed = False
    for root in args.roots:
        lines, root_failed = check(root, args.max_lines, args.all)
        failed = failed or root_failed
        if len(args.roots) > 1:
            # Several trees (the tests' planted ones): each with its verdict.
            print(f"{root}: " + ("findings" if root_failed else "clean"))
            lines = ["  " + line for line in lines]
        for line in lines:
            print(line)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
