#!/usr/bin/env python3
"""The mixer's engine (the session and its parts) includes nothing of the Mixer facade's, not
even through another header: its settings come resolved, and the facade stands on it.

    engine_includes_test.py SOURCE_DIR
"""

import pathlib
import re
import sys

ENGINE = ["session.h", "session.cpp", "session_plays.cpp", "mixing.cpp", "loader.cpp", "channel_table.h",
          "channel_table.cpp", "node_pool.h", "node_pool.cpp", "play_request.h", "stream_clock.h",
          "stream_clock.cpp", "block_ring.h", "block_ring.cpp", "engine_settings.h"]
FACADE = {"mixer_state.h", "mixer_settings.h", "checked_value.h", "sonomerge/mixer.h"}
INCLUDE = re.compile(r'^#include "([^"]+)"', re.M)


def reached(start, roots):
    """Every header that start includes, directly or through others, found under roots."""
    seen, todo = set(), [start]
    while todo:
        for name in INCLUDE.findall(todo.pop().read_text()):
            for root in roots:
                header = root / name
                if header.is_file() and name not in seen:
                    seen.add(name)
                    todo.append(header)
                    break
    return seen


def main(source_dir):
    source = pathlib.Path(source_dir)
    roots = [source / "mixer/src", source / "mixer/include", source / "platform/include", source]
    failures = 0
    for name in ENGINE:
        path = source / "mixer/src" / name
        if not path.is_file():
            print(f"{name}: not found", file=sys.stderr)
            failures += 1
            continue
        for header in sorted(reached(path, roots) & FACADE):
            print(f"{name} reaches the facade's {header}", file=sys.stderr)
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
