#!/usr/bin/env python3
"""Counts the methods and fields each class declares in the headers under the
given folders (default: Source) and lists the classes over the limits.

    python3 tools/count-members.py [--all] [--max-methods 80] [--max-fields 30] [DIR...]

(DIR: by default Source and sim, the unit and its simulated board.)

A method is any function declared in the class body (constructors, operators
and inline bodies included); a field is any data member, static constants
included. Nested classes are counted on their own. Exit status 1 when a class
is over a limit and not among the exceptions below, or over what its
exception allows."""
import argparse
import os
import re
import sys


def strip(text):
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\])*'", "''", text)
    return re.sub(r"^\s*#[^\n]*", "", text, flags=re.M)


def matching(text, i):
    depth = 0
    for j in range(i, len(text)):
        if text[j] == "{":
            depth += 1
        elif text[j] == "}":
            depth -= 1
            if depth == 0:
                return j
    return len(text) - 1


# class: (the most methods, the most fields it may have, why it may be large)
EXCEPTIONS = {
    "CBluetoothPhone": (60, 44, "the simulated phone: its pairing and reach, phone book, calls with their ring and voice, and music"),
    "CVideoInputs": (45, 33, "the capture port: its own inputs, graph, frames and fault plan"),
    "CBluetoothModule": (45, 38, "the simulated module: its links, profiles and frames"),
    "MMediaModel": (81, 25, "the file-media model: the model base's slots (the hide-video slot holds its playback), the play state machine over its player, and what its views read of it"),
    "IxDVDBridge": (81, 28, "the DVD deck's bridge: the device bridge's and the video placement's interfaces, and what its model, its notifier and its tests read of the deck"),
}

HEAD = re.compile(r"\b(class|struct)\s+(\w+)\s*(final\s*)?(:[^;{]*)?\{")


def members(body):
    """Splits a class body into its top-level declarations."""
    decls, nested, cur, i = [], [], "", 0
    while i < len(body):
        c = body[i]
        if c == "{":
            end = matching(body, i)
            head = cur.strip()
            if re.search(r"\b(class|struct|union|enum)\b[^()]*$", head):
                if not head.startswith("enum"):
                    nested.append(head + body[i:end + 1])
                cur = ""
                i = end + 1
                while i < len(body) and body[i] in " \t\n;":
                    i += 1
                continue
            if re.search(r"\)\s*(const|override|final|noexcept|\s)*(:.*)?$", head, re.S) or "operator" in head:
                decls.append(head + "{}")
                cur = ""
                i = end + 1
                continue
            cur += body[i:end + 1]
            i = end + 1
            continue
        if c == ";":
            decls.append(cur.strip())
            cur = ""
        else:
            cur += c
        i += 1
    return decls, nested


def classify(decl):
    d = re.sub(r"\b(public|protected|private)\s*:", "", decl).strip()
    if not d or re.match(r"(using|typedef|friend|static_assert|template\s*<[^>]*>\s*(class|struct))\b", d):
        return None
    head = re.split(r"=|\{", d, 1)[0]
    if "(" in head and not re.match(r"\w[\w:<>,\s\*&]*\s*\(\s*\*", head):
        return "method"
    return "field"


def scan(text, path, out):
    pos = 0
    while True:
        m = HEAD.search(text, pos)
        if not m:
            return
        start = m.end() - 1
        end = matching(text, start)
        body = text[start + 1:end]
        decls, nested = members(body)
        kinds = [classify(d) for d in decls]
        fields = sum(len(re.split(r",(?![^<(]*[>)])", d)) if k == "field" else 0 for d, k in zip(decls, kinds))
        out.append((m.group(2), path, kinds.count("method"), fields))
        for n in nested:
            scan(n, path, out)
        pos = end + 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("dirs", nargs="*", default=["Source", "sim"])
    ap.add_argument("--all", action="store_true", help="list every class, not only those over a limit")
    ap.add_argument("--max-methods", type=int, default=80)
    ap.add_argument("--max-fields", type=int, default=30)
    args = ap.parse_args()
    rows = []
    for top in args.dirs:
        for root, _, files in os.walk(top):
            for f in sorted(files):
                if f.endswith(".h"):
                    p = os.path.join(root, f)
                    with open(p, encoding="utf-8", errors="replace") as fh:
                        scan(strip(fh.read()), p, rows)
    over = [r for r in rows if r[2] > args.max_methods or r[3] > args.max_fields]
    failed = False
    for name, path, nm, nf in sorted(rows if args.all else over, key=lambda r: -r[2]):
        allowed = EXCEPTIONS.get(name)
        note = ""
        if allowed and nm <= allowed[0] and nf <= allowed[1]:
            note = f"  (allowed {allowed[0]} and {allowed[1]}: {allowed[2]})"
        elif nm > args.max_methods or nf > args.max_fields:
            failed = True
        print(f"{nm:4d} methods {nf:3d} fields  {name}  ({path}){note}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
