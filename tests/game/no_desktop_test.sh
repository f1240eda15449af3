#!/usr/bin/env bash
# The real game started where there is no desktop: no display named, or one named that nobody
# serves. It says in one line that it needs X11 or Wayland and how to see it headless, and ends
# with exit code 1, not with Qt's abort, and leaves its records alone.
#   no_desktop_test.sh BIN_DIR
set -euo pipefail
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp -r "$1/pomlette" "$1/pomlette-music.so" "$1/dat" "$1/cg" "$folder/"
printf '10\r\n2\r\n0\r\n' >"$folder/dat/my.dat"
mkdir -m 700 "$folder/runtime"

failed=0
while IFS='|' read -r name variables; do
    code=0
    # shellcheck disable=SC2086  # the case's variables are words of their own
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE SDL_AUDIODRIVER=dummy \
        XDG_RUNTIME_DIR="$folder/runtime" $variables "$folder/pomlette" >"$folder/out" 2>"$folder/err" || code=$?
    lines=$(grep -c 'pomlette: no desktop to show the game on (it needs X11 or Wayland' "$folder/err" || true)
    if [ "$code" != 1 ] || [ "$lines" != 1 ] || ! grep -q 'xvfb-run .*pomlette' "$folder/err"; then
        echo "$name: exit code $code, $lines lines of the word; stderr:" >&2
        cat "$folder/err" >&2
        failed=1
    fi
    if [ "$name" = no-display ] && [ "$(wc -l <"$folder/err")" != 1 ]; then
        echo "$name: more than one line on stderr" >&2
        failed=1
    fi
done <<'CASES'
no-display|
x11-display-nobody-serves|DISPLAY=:97
wayland-display-nobody-serves|WAYLAND_DISPLAY=wayland-97 XDG_SESSION_TYPE=wayland
CASES

[ "$(cat "$folder/dat/my.dat")" = "$(printf '10\r\n2\r\n0\r\n')" ] || { echo "the records changed" >&2; failed=1; }
exit $failed
