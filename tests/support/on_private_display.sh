#!/usr/bin/env bash
# Runs a command on an X server of its own:  on_private_display.sh WIDTHxHEIGHT COMMAND [ARG...]
# Xvfb picks a free display number itself and tells it through -displayfd, so tests that run at
# the same time never meet on one display (xvfb-run -a can hand two of them the same number).
set -euo pipefail
screen=$1
shift
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$number_file" 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$number_file"' EXIT
for _ in $(seq 100); do
    [ -s "$number_file" ] && break
    kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done
[ -s "$number_file" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$number_file")"
"$@"
