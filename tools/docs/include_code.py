#!/usr/bin/env python3
"""Writes the package test's files into the help's getting-started page.

Each fenced code block of docs/getting-started.md that follows a line
"<!-- include: PATH -->" is replaced by the text of PATH (from the repository's root), so the
page shows exactly the code the package test builds; the test Help.* checks that it does.

    python3 tools/docs/include_code.py
"""
import pathlib
import re

root = pathlib.Path(__file__).resolve().parents[2]
page = root / "docs" / "getting-started.md"
include = re.compile(r"^<!-- include: (\S+) -->$")

out, lines, i = [], page.read_text().split("\n"), 0
while i < len(lines):
    line = lines[i]
    out.append(line)
    i += 1
    match = include.match(line)
    if match and i < len(lines) and lines[i].startswith("```"):
        out.append(lines[i])  # the opening fence, with its language
        i += 1
        while i < len(lines) and not lines[i].startswith("```"):
            i += 1  # the old text
        out.extend((root / match.group(1)).read_text().rstrip("\n").split("\n"))
page.write_text("\n".join(out))
