#!/usr/bin/env bash
# Runs a command on an X server of its own:  on_private_display.sh WIDTHxHEIGHT COMMAND [ARG...]
# Xvfb picks a free display number itself and tells it through -displayfd, so tests that run at
# the same time never meet on one display (xvfb-run -a can hand two of them the same number).
set -euo pipefail
screen=$1
shift
number_file=$(mktemp)
server_log=$(mktemp)
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$number_file" 2>"$server_log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -f "$number_file" "$server_log"' EXIT
no_server() {
    echo "Xvfb: $1" >&2
    cat "$server_log" >&2
    exit 1
}
for _ in $(seq 200); do
    [ -s "$number_file" ] && break
    kill -0 "$server" 2>/dev/null || no_server "ended before it gave a display number"
    sleep 0.05
done
[ -s "$number_file" ] || no_server "gave no display number"
export DISPLAY=":$(head -n 1 "$number_file")"
# The command starts only once the server answers, so a slow start is never taken for a failure.
for _ in $(seq 200); do
    xdpyinfo >/dev/null 2>&1 && break
    kill -0 "$server" 2>/dev/null || no_server "ended before it answered on $DISPLAY"
    sleep 0.05
done
xdpyinfo >/dev/null 2>&1 || no_server "does not answer on $DISPLAY"
"$@"
