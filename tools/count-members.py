#!/usr/bin/env python3
"""Counts the methods and fields each class declares in the headers under the
given folders (default: Source) and lists the classes over the limits.

    python3 tools/count-members.py [--all] [--max-methods 80] [--max-fields 30] [DIR...]

A method is any function declared in the class body (constructors, operators
and inline bodies included); a field is any data member, static constants
included. Nested classes are counted on their own. Exit status 1 when a class
is over a limit."""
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
    ap.add_argument("dirs", nargs="*", default=["Source"])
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
    for name, path, nm, nf in sorted(rows if args.all else over, key=lambda r: -r[2]):
        print(f"{nm:4d} methods {nf:3d} fields  {name}  ({path})")
    return 1 if over else 0


if __name__ == "__main__":
    sys.exit(main())
