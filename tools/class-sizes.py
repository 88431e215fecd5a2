#!/usr/bin/env python3
"""Lists the classes declared in Source/ with more than 80 methods or 30
fields, as the compiler sees them.

    python3 tools/class-sizes.py [--build build] [--all] [--max-methods 80] [--max-fields 30]

Every header under Source/ is included into one translation unit compiled with
the include flags of build/compile_commands.json; clang's AST dump of it is
read class by class. A method is any member function the class itself
declares (constructors, the destructor, operators, static and template
members; none the compiler adds); a field is a non-static data member. Nested
classes count on their own; nothing inherited counts. The virtual column
counts the virtual methods the class introduces (declared virtual, overriding
nothing). Headers that clash with another in one unit are read in a unit of
their own. Exit status 1 when a class is over a limit."""
import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

LOC = re.compile(r"(?:<|, )((?:/|\./)?[^\s:<>,']+\.(?:h|hpp|cpp|tcc|inc)|/[^\s:<>,']+):\d+:\d+")
NODE = re.compile(r"^([ |`]*)[|`]-(\w+)")


def flags(build):
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as fh:
        commands = [c for c in json.load(fh) if "/Source/" in c["file"]]
    widest = max(commands, key=lambda c: c["command"].count(" -I"))
    return [a for a in shlex.split(widest["command"]) if a.startswith(("-I", "-D", "-std"))]


def dump(headers, args, root):
    """The AST dump of one unit including the headers, and the headers whose
    inclusion failed to compile."""
    with tempfile.NamedTemporaryFile("w", suffix=".cpp", delete=False) as unit:
        unit.write("".join(f'#include "{h}"\n' for h in headers))
    try:
        run = subprocess.run(
            ["clang++", *args, "-I" + root, "-fsyntax-only", "-fno-color-diagnostics", "-Xclang", "-ast-dump", unit.name],
            capture_output=True, text=True, errors="replace", check=False)
        failed = set()
        for line in run.stderr.splitlines():
            m = re.match(re.escape(unit.name) + r":(\d+):", line.replace("In file included from ", ""))
            if m and ("error" in line or "In file included" in line):
                failed.add(headers[int(m.group(1)) - 1])
        if run.returncode != 0 and not failed and len(headers) > 0:
            sys.stderr.write(run.stderr)
        return run.stdout, (failed if run.returncode != 0 else set())
    finally:
        os.unlink(unit.name)


def source_path(path, root):
    """Source/... for a header under Source/ (also when staged in build/include), else None."""
    i = path.rfind("Source/")
    if i < 0 or (i > 0 and path[i - 1] not in "/."):
        return None
    return path[i:] if os.path.exists(os.path.join(root, path[i:])) else None


def scan(text, root, out):
    current = ""
    stack = []  # (depth, row or None)
    last = None  # the newest method's row and whether it overrides
    for line in text.splitlines():
        for m in LOC.finditer(line):
            current = m.group(1)
            break
        node = NODE.match(line)
        if not node:
            continue
        depth, kind = len(node.group(1)), node.group(2)
        while stack and stack[-1][0] >= depth:
            stack.pop()
        parent = stack[-1][1] if stack else None
        if kind == "Overrides":
            # The newest method overrides one of a base: it introduces no virtual.
            if last and last[1] == depth - 2 and last[2]:
                last[0]["virtual"] -= 1
                last[2] = False
            continue
        if parent is not None and stack[-1][0] == depth - 2:
            implicit = " implicit " in line
            if kind in ("CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl") and not implicit:
                parent["methods"] += 1
                virtual = " virtual" in line
                if virtual:
                    parent["virtual"] += 1
                last = [parent, depth, virtual]
            elif kind == "FunctionTemplateDecl" and not implicit:
                parent["methods"] += 1
            elif kind == "FieldDecl":
                parent["fields"] += 1
        if kind in ("CXXRecordDecl", "ClassTemplateDecl") or kind == "NamespaceDecl":
            row = None
            m = re.search(r" (?:class|struct) (\w+) definition$", line)
            if kind == "CXXRecordDecl" and m and " implicit " not in line:
                path = source_path(current, root)
                outer = stack[-1][2] if stack and len(stack[-1]) > 2 else ""
                name = outer + m.group(1)
                if path:
                    row = out.setdefault((name, path), {"name": name, "path": path, "methods": 0, "fields": 0, "virtual": 0})
                    if row.get("seen"):
                        row = {"methods": 0, "fields": 0, "virtual": 0}  # counted in another unit already
                    else:
                        row["seen"] = True
                stack.append((depth, row, name + "::"))
            elif kind == "ClassTemplateDecl":
                stack.append((depth, None, stack[-1][2] if stack and len(stack[-1]) > 2 else ""))
            elif kind == "NamespaceDecl":
                ns = line.rsplit(" ", 1)[-1]
                stack.append((depth, None, (stack[-1][2] if stack and len(stack[-1]) > 2 else "") + ns + "::"))
        else:
            stack.append((depth, None))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--all", action="store_true", help="list every class, not only those over a limit")
    ap.add_argument("--max-methods", type=int, default=80)
    ap.add_argument("--max-fields", type=int, default=30)
    args = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    cflags = flags(os.path.join(root, args.build))
    headers = sorted(os.path.relpath(os.path.join(r, f), root)
                     for r, _, fs in os.walk(os.path.join(root, "Source")) for f in fs if f.endswith(".h"))
    rows = {}
    pending = [headers]
    while pending:
        group = pending.pop()
        text, failed = dump(group, cflags, root)
        if failed and len(group) > 1:
            rest = [h for h in group if h not in failed]
            pending.append(rest)
            pending.extend([h] for h in sorted(failed))
            continue
        scan(text, root, rows)
    listed = [r for r in rows.values() if args.all or r["methods"] > args.max_methods or r["fields"] > args.max_fields]
    for r in sorted(listed, key=lambda r: (-r["methods"], -r["fields"], r["name"])):
        print(f"{r['methods']:4d} methods {r['fields']:3d} fields {r['virtual']:3d} virtual  {r['name']}  ({r['path']})")
    return 1 if any(r["methods"] > args.max_methods or r["fields"] > args.max_fields for r in rows.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
