#!/usr/bin/env bash
# The title screen played from the keyboard, in the real game under Xvfb: Tab three times and
# Space never press the reset button that lies outside the window, so the records survive.
#   reset_key_test.sh BIN_DIR
set -euo pipefail
if [ -z "${POMLETTE_UNDER_XVFB:-}" ]; then
    POMLETTE_UNDER_XVFB=1 exec "$(dirname "$0")/../support/on_private_display.sh" 1280x1024 bash "$0" "$@"
fi
. "$(dirname "$0")/x11_game.sh" "$1"

start_game '150\r\n3\r\n1\r\n'
window=$(game_window) || fail "the main window never showed"
sleep 1  # mapped and painted
xdotool windowfocus --sync "$window"
xdotool key --delay 100 Tab Tab Tab space
sleep 0.5
stop_game
printf '150\r\n4\r\n1\r\n' | cmp -s - "$game_folder/dat/my.dat" ||
    fail "my.dat after Tab, Tab, Tab, Space:$(od -An -c "$game_folder/dat/my.dat" | tr -s ' ')"
