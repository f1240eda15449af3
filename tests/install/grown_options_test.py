#!/usr/bin/env python3
"""A program built against the current header runs on a library whose options have one field
more, as a later 2.x release's would: the library takes the program's options as its header laid
them out and reads nothing past them.

    grown_options_test.py COMPILE_COMMANDS SOURCE_DIR STATIC_LIBRARY CXX [LINK_LIBRARY...]

The later release is this build with a header whose MixerOptions and PlayOptions end in one more
field, of a later revision: the library's sources that include the header are compiled again
with the flags of this build, and linked with the rest of its static library into a shared
libsonomerge.so.2. The new field's copy refuses any bytes but its own default, so a library
that copied the program's options whole, past their end, ends the program.
"""

import json
import pathlib
import re
import shlex
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from compile_commands import flags_without_output  # noqa: E402

PROBE = """
// The field a later release adds. Copying one that is not a default one (bytes past an older
// program's options) ends the program.
struct OptionsProbe {
    static constexpr uint32_t Mark = 0x0B5E55ED;
    uint32_t mark = Mark;
    OptionsProbe() = default;
    OptionsProbe(const OptionsProbe& other) : mark(other.mark) { check(); }
    OptionsProbe& operator=(const OptionsProbe& other) {
        mark = other.mark;
        check();
        return *this;
    }
    void check() const {
        if (mark != Mark) {
            std::fputs("the library read past the program's options\\n", stderr);
            std::abort();
        }
    }
};

"""


def grown_header(header):
    """The header with one more field at the end of each options struct, of the next revision."""
    text = header.read_text()
    for name in ("MixerOptions", "PlayOptions"):
        body = re.search(r"struct " + name + r" \{\n(.*?)\n\};\n", text, re.S)
        if not body or "static constexpr uint32_t revision = " not in body.group(1):
            raise SystemExit(f"no struct {name} with a revision in {header}")
        grown = re.sub(r"static constexpr uint32_t revision = (\d+);",
                       lambda found: f"static constexpr uint32_t revision = {int(found.group(1)) + 1};",
                       body.group(1), count=1)
        grown += "\n    OptionsProbe probe{};"
        text = text[:body.start(1)] + grown + text[body.end(1):]
    first = text.index("struct MixerOptions {")
    text = text[:first] + PROBE + text[first:]
    return "#include <cstdio>\n#include <cstdlib>\n" + text


def library_sources(commands, source_dir):
    """The library's sources, each with its compile flags."""
    engine = pathlib.Path(source_dir) / "mixer" / "src"
    for entry in commands:
        source = pathlib.Path(entry["file"])
        if source.parent == engine:
            yield source, flags_without_output(entry["command"], source), entry["directory"]


def run(command, directory=None):
    result = subprocess.run(command, cwd=directory, capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"{shlex.join(command)}\n{result.stdout}{result.stderr}")
    return result.stdout


def main(compile_commands, source_dir, static_library, compiler, *link_libraries):
    source_dir = pathlib.Path(source_dir)
    commands = json.loads(pathlib.Path(compile_commands).read_text())
    sanitizers = []
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        include = work / "include"
        (include / "sonomerge").mkdir(parents=True)
        grown_copy = include / "sonomerge" / "mixer.h"
        grown_copy.write_text(grown_header(source_dir / "mixer" / "include" / "sonomerge" / "mixer.h"))

        objects = []
        for source, flags, directory in library_sources(commands, source_dir):
            sanitizers = [word for word in flags if word.startswith(("-fsanitize", "-fno-sanitize"))]
            grown = flags[:1] + [f"-I{include}"] + flags[1:]
            if str(grown_copy) not in run(grown + ["-M", str(source)], directory):
                continue
            objects.append(str(work / (source.stem + ".o")))
            run(grown + ["-c", str(source), "-o", objects[-1]], directory)
        if not objects:
            raise SystemExit("no source of the library includes sonomerge/mixer.h")

        library = work / "lib" / "libsonomerge.so.2"
        library.parent.mkdir()
        run([compiler, *sanitizers, "-shared", "-Wl,-soname,libsonomerge.so.2", "-o", str(library), *objects,
             static_library, *link_libraries])

        program = work / "options_program"
        run([compiler, "-std=c++20", *sanitizers, f"-I{source_dir / 'mixer' / 'include'}",
             f"-I{source_dir / 'platform' / 'include'}", str(pathlib.Path(__file__).with_name("options_program.cpp")),
             "-o", str(program), str(library), f"-Wl,-rpath,{library.parent}"])
        result = subprocess.run([str(program)], capture_output=True, text=True)
        sys.stdout.write(result.stdout)
        sys.stderr.write(result.stderr)
        return result.returncode


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
