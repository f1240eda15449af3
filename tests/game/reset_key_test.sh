#!/usr/bin/env bash
# The title screen played from the keyboard, in the real game under Xvfb: Tab three times and
# Space never press the reset button that lies outside the window, so the records survive.
#   reset_key_test.sh BIN_DIR
set -euo pipefail
if [ -z "${POMLETTE_UNDER_XVFB:-}" ]; then
    POMLETTE_UNDER_XVFB=1 exec xvfb-run -a bash "$0" "$@"
fi
bin=$1
game_folder=$(mktemp -d)
game=
trap '[ -z "$game" ] || kill -KILL "$game" 2>/dev/null || true; rm -rf "$game_folder"' EXIT
cp -r "$bin/pomlette" "$bin/dat" "$bin/cg" "$game_folder/"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$game_folder/config

fail() {
    echo "$*" >&2
    cat "$game_folder/output" >&2
    exit 1
}
main_window() {
    local window
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | head -n 1) || true
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

printf '150\r\n3\r\n1\r\n' >"$game_folder/dat/my.dat"
"$game_folder/pomlette" >"$game_folder/output" 2>&1 &
game=$!
window=$(main_window) || fail "the main window never showed"
sleep 1  # mapped and painted
xdotool windowfocus --sync "$window"
xdotool key --delay 100 Tab Tab Tab space
sleep 0.5
kill -TERM "$game"
wait "$game" || fail "the game ended with $?"
game=
printf '150\r\n4\r\n1\r\n' | cmp -s - "$game_folder/dat/my.dat" ||
    fail "my.dat after Tab, Tab, Tab, Space:$(od -An -c "$game_folder/dat/my.dat" | tr -s ' ')"
