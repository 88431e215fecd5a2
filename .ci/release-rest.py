#!/usr/bin/env python3
"""Prints, as one ctest regular expression, the cases of the release tree that
the checked tree did not run: those it does not have (the code check, which
reads only the sources) and those it skipped (a case that cannot hold under a
sanitizer's allocator). Empty when there are none.

    python3 .ci/release-rest.py RELEASE_BUILD CHECKED_JUNIT_XML"""
import json
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree


def main():
    release, junit = sys.argv[1], sys.argv[2]
    listing = subprocess.run(["ctest", "--test-dir", release, "--show-only=json-v1"], check=True,
                             capture_output=True, text=True).stdout
    cases = [test["name"] for test in json.loads(listing)["tests"]]
    ran = set()
    for case in ElementTree.parse(junit).getroot().iter("testcase"):
        if case.get("status") == "run" and case.find("skipped") is None:
            ran.add(case.get("name"))
    rest = [name for name in cases if name not in ran]
    if rest:
        print("^(" + "|".join(re.escape(name) for name in rest) + ")$")


if __name__ == "__main__":
    main()
