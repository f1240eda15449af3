#!/usr/bin/env bash
# Where the main window opens on a 1280 x 800 screen under Xvfb: at its designed place (252, 119)
# when it fits there, and moved inside the screen when Qt's scaling would put part of it off
# the screen.
#   window_placement_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/x11_game.sh" "$1" 1280x800
printf '0\r\n0\r\n1\r\n' >"$game_folder/dat/my.dat"

# Prints "X Y WIDTH HEIGHT" of the game's visible window, in screen pixels.
window_geometry() {
    local window X Y WIDTH HEIGHT SCREEN WINDOW
    window=$(first_window "$game") || return 1
    sleep 0.5  # placed and mapped
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$X $Y $WIDTH $HEIGHT"
}
# Starts the game at a scale, prints where its main window lies and stops it.
placed_at_scale() {
    QT_SCALE_FACTOR=$1 start_game "$game_folder/pomlette" "$game_folder/output"
    window_geometry || fail "no window at scale $1"
    end_game
}

placed_at_scale 1 >"$game_folder/place"
read -r x y width height <"$game_folder/place"
[ "$x $y $width $height" = "252 119 482 326" ] || fail "at scale 1 the window lies at $x, $y, $width x $height"

placed_at_scale 2 >"$game_folder/place"
read -r x y width height <"$game_folder/place"
[ "$width $height" = "964 652" ] || fail "at scale 2 the window is $width x $height"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le 1280 ] && [ $((y + height)) -le 800 ] ||
    fail "at scale 2 the window at $x, $y ($width x $height) leaves the 1280 x 800 screen"
