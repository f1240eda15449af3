#!/usr/bin/env python3
"""Each part sees the parts it may use and no other: a header of a part that a target may not
use fails to compile there, while one it may use compiles.

    includes_test.py COMPILE_COMMANDS SOURCE_DIR

A probe that includes the header is compiled with the flags of one source of the part, as the
build compiles that source.
"""

import json
import pathlib
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "support"))
from compile_commands import flags_without_output  # noqa: E402

# (source of the part, headers it may include, headers it may not)
PARTS = [
    ("game/main_window.cpp",
     ["toolkit/form.h", "music/media_player.h", "sonomerge/sonomerge.h"],
     ["platform/wave_out.h", "platform/offline_audio.h", "platform/sdl_audio.h", "session.h", "files/idle_close.h"]),
    ("toolkit/form.cpp",
     ["toolkit/label.h", "files/regular_qfile.h"],
     ["game/main_window.h", "music/media_player.h", "sonomerge/mixer.h", "platform/wave_out.h", "platform/sdl_audio.h"]),
    ("music/media_player.cpp",
     ["music/midi_output.h", "files/qt_idle_close.h", "platform/sdl_audio.h"],
     ["toolkit/form.h", "game/main_window.h", "sonomerge/mixer.h", "platform/wave_out.h"]),
    ("mixer/src/session.cpp",
     ["platform/wave_out.h", "platform/sdl_audio.h", "sonomerge/mixer.h"],
     ["toolkit/form.h", "music/media_player.h", "game/main_window.h", "files/qt_idle_close.h", "QObject"]),
    ("platform/wave_out.cpp",
     ["platform/riff_file.h", "platform/sdl_audio.h", "files/regular_file.h", "sonomerge/platform/wave_format.h",
      "sonomerge/export.h"],
     ["sonomerge/mixer.h", "sonomerge/sonomerge.h", "sonomerge/settings.h", "toolkit/form.h", "music/media_player.h",
      "game/main_window.h", "session.h", "files/qt_idle_close.h", "QObject"]),
    ("files/regular_file.cpp",
     ["files/idle_close.h"],
     ["platform/wave_out.h", "platform/sdl_audio.h", "sonomerge/platform/wave_format.h", "sonomerge/mixer.h",
      "toolkit/form.h", "game/records.h", "QObject"]),
]


def flags_of(commands, source):
    for entry in commands:
        if entry["file"] == str(source):
            return flags_without_output(entry["command"], source), entry["directory"]
    raise SystemExit(f"{source} is not in the compile commands")


def compiles(flags, directory, header, folder):
    probe = pathlib.Path(folder) / "probe.cpp"
    probe.write_text(f'#include "{header}"\n')
    result = subprocess.run(flags + ["-fsyntax-only", str(probe)], cwd=directory, capture_output=True, text=True)
    return result.returncode == 0, result.stderr


def main(compile_commands, source_dir):
    commands = json.loads(pathlib.Path(compile_commands).read_text())
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for source, allowed, forbidden in PARTS:
            flags, directory = flags_of(commands, pathlib.Path(source_dir) / source)
            for header, wanted in [(h, True) for h in allowed] + [(h, False) for h in forbidden]:
                ok, errors = compiles(flags, directory, header, folder)
                if ok != wanted:
                    failures += 1
                    verdict = "does not compile" if wanted else "compiles"
                    print(f"{source}: #include \"{header}\" {verdict}", file=sys.stderr)
                    if wanted:
                        print(errors, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
