#!/usr/bin/env python3
"""Lists the symbols that a libsonomerge defines outside namespace sonomerge.

    library_namespace.py LIBRARY

A static library's every global definition meets the program's own names at link time, hidden
or not: a strong one outside the library's namespace fails the link with "multiple definition",
a weak one (inline code, type information) silently takes the place of the program's. So each
must be the library's (sonomerge::...) or the standard library's template code. The exit status
is 1 when any is not.
"""

import re
import subprocess
import sys

# A mangled name's prefix before its outermost namespace: special names (type information,
# virtual tables, guard variables, thunks), local entities, nested names and their qualifiers.
SPECIAL = re.compile(r"_Z(?:T[IVST]|GV|Th-?\d+_|Tv-?\d+_-?\d+_)?(?:Z)?(?:N[rVKRO]*)?")
# Names that the compiler gives every program the same way.
SHARED = ("DW.ref.", "__gxx_personality")
# The standard library's inline placement new and delete, which an unoptimised build emits as
# weak definitions: the same in every program, so they never take the place of its own.
PLACEMENT = ("_ZnwmPv", "_ZnamPv", "_ZdlPvS_", "_ZdaPvS_")


def outermost(symbol):
    """The outermost namespace of a mangled C++ name; None for a name that is not mangled."""
    special = SPECIAL.match(symbol)
    if not symbol.startswith("_Z") or not special:
        return None
    rest = symbol[special.end():]
    if rest.startswith("St") or rest.startswith("Sa") or rest.startswith("Sb") or rest.startswith("Ss"):
        return "std"
    if length := re.match(r"\d+", rest):
        start = length.end()
        return rest[start:start + int(length.group())]
    return None


def definitions(library):
    listing = subprocess.run(["nm", "--defined-only", "--extern-only", library], check=True,
                             capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3:
            yield fields[1], fields[2]


def main(library):
    stray = set()
    for kind, symbol in definitions(library):
        if symbol.startswith(SHARED) or (kind in "WV" and symbol in PLACEMENT):
            continue
        if outermost(symbol) not in ("sonomerge", "std", "__gnu_cxx"):
            stray.add(symbol)
    if stray:
        names = subprocess.run(["c++filt"], input="\n".join(sorted(stray)), capture_output=True, text=True).stdout
        for name in sorted(set(names.splitlines())):
            print(f"defined outside namespace sonomerge: {name}", file=sys.stderr)
    return 1 if stray else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
