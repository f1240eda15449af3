#!/usr/bin/env bash
# The title screen played from the keyboard, in the real game under Xvfb: Tab three times and
# Space never press the reset button that lies outside the window, so the records survive.
#   reset_key_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/x11_game.sh" "$1" 1280x1024

run_game '150\r\n3\r\n1\r\n'
window=$(first_window "$game") || fail "the main window never showed"
sleep 1  # mapped and painted
xdotool windowfocus --sync "$window"
xdotool key --delay 100 Tab Tab Tab space
sleep 0.5
end_game
printf '150\r\n4\r\n1\r\n' | cmp -s - "$game_folder/dat/my.dat" ||
    fail "my.dat after Tab, Tab, Tab, Space:$(od -An -c "$game_folder/dat/my.dat" | tr -s ' ')"
