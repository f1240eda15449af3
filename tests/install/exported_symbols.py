#!/usr/bin/env python3
"""Lists what a shared libsonomerge exports against what its installed headers mark SONOMERGE_API.

    exported_symbols.py LIBRARY INCLUDE_DIR

Every exported symbol must belong to a marked class (its members, type information and virtual
table) or be a marked entry, and every marked name must be exported; the headers declare nothing
outside namespace sonomerge. Prints what breaks these rules; the exit status is 1 when anything does.
"""

import pathlib
import re
import subprocess
import sys

NAMESPACE = re.compile(r"^namespace ([\w:]+) \{")
CLASS = re.compile(r"^class SONOMERGE_API (\w+)")
ENTRY = re.compile(r"^SONOMERGE_API [^(]*?\b(\w+)\(")
# What the compiler adds around a class's own symbols.
DECORATIONS = ("typeinfo name for ", "typeinfo for ", "vtable for ", "non-virtual thunk to ")


def marked_names(include_dir):
    """The marked classes and entries, and the lines that declare something outside sonomerge."""
    classes, entries, outside = set(), set(), []
    for header in pathlib.Path(include_dir).rglob("*.h"):
        namespaces = [("", -1)]  # (name, brace depth inside it)
        depth = 0
        for line in header.read_text().splitlines():
            code = line.split("//", 1)[0]
            depth += code.count("{") - code.count("}")
            while depth < namespaces[-1][1]:
                namespaces.pop()
            namespace = namespaces[-1][0]
            if not namespace and code.strip() and not code.startswith(("#", "}")) and not line.startswith("namespace sonomerge"):
                outside.append(f"{header.name}: {line}")
            if found := NAMESPACE.match(line):
                namespaces.append((f"{namespace}::{found.group(1)}".lstrip(":"), depth))
            elif found := CLASS.match(line):
                classes.add(f"{namespace}::{found.group(1)}")
            elif found := ENTRY.match(line):
                entries.add(f"{namespace}::{found.group(1)}")
    return classes, entries, outside


def exported(library):
    listing = subprocess.run(["nm", "-D", "--defined-only", "-C", library], check=True, capture_output=True,
                             text=True).stdout
    return {line.split(" ", 2)[2] for line in listing.splitlines() if line.count(" ") >= 2}


def owner(symbol, classes, entries):
    """The marked name the symbol belongs to, or None."""
    for decoration in DECORATIONS:
        if symbol.startswith(decoration):
            symbol = symbol[len(decoration):]
    name = symbol.split("(", 1)[0]
    for marked in classes:
        if name == marked or name.startswith(marked + "::"):
            return marked
    return name if name in entries else None


def main(library, include_dir):
    classes, entries, outside = marked_names(include_dir)
    if not classes or not entries:
        print(f"no SONOMERGE_API names found under {include_dir}", file=sys.stderr)
        return 1
    seen, stray = set(), []
    for symbol in sorted(exported(library)):
        marked = owner(symbol, classes, entries)
        if marked:
            seen.add(marked)
        else:
            stray.append(symbol)
    for symbol in stray:
        print(f"exported but not in the API: {symbol}", file=sys.stderr)
    for missing in sorted((classes | entries) - seen):
        print(f"in the API but not exported: {missing}", file=sys.stderr)
    for line in outside:
        print(f"declared outside namespace sonomerge: {line}", file=sys.stderr)
    return 1 if stray or (classes | entries) - seen or outside else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
