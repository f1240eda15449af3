#!/usr/bin/env bash
# The installed game on a screen scaled by two (QT_SCALE_FACTOR=2) under Xvfb: real pointer
# clicks at the places where the start button and the quit picture are drawn reach them, and each
# window shows its own title, nothing appended.
#   high_dpi_test.sh PREFIX [SCREENSHOT_DIR]
# With a screenshot folder it also keeps title.png, story.png and confirm.png of the screen.
set -euo pipefail
if [ -z "${POMLETTE_UNDER_XVFB:-}" ]; then
    POMLETTE_UNDER_XVFB=1 exec "$(dirname "$0")/../support/on_private_display.sh" 1600x1200 bash "$0" "$@"
fi
prefix=$1 shots=${2:-}
game_folder=$(mktemp -d)
trap 'rm -rf "$game_folder"' EXIT
cp -r "$prefix/pomlette" "$prefix/pomlette.sh" "$prefix/dat" "$prefix/cg" "$game_folder/"
printf '0\r\n0\r\n0\r\n' >"$game_folder/dat/my.dat"
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$game_folder/config
scale=2

"$game_folder/pomlette.sh" >"$game_folder/output" 2>&1 &
game=$!

fail() {
    echo "$*" >&2
    cat "$game_folder/output" >&2
    kill -KILL "$game" 2>/dev/null || true
    exit 1
}
# A window's title as the game set it (WM_NAME) or as the window manager shows it (_NET_WM_NAME,
# which Qt may have given a suffix of its own). xdotool's name search cannot be trusted with
# Japanese titles, so titles are compared here.
title_of() {
    xprop -id "$1" "$2" | sed -n 's/^[^=]* = "\(.*\)"$/\1/p'
}
# The visible window of the game titled $1, as set or as shown.
window_named() {
    local attempt window
    for attempt in $(seq 300); do
        for window in $(xdotool search --onlyvisible --pid "$game" 2>/dev/null); do
            if [ "$(title_of "$window" WM_NAME)" = "$1" ] || [ "$(title_of "$window" _NET_WM_NAME)" = "$1" ]; then
                echo "$window"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}
expect_shown_title() {
    local shown
    shown=$(title_of "$1" _NET_WM_NAME)
    [ "$shown" = "$2" ] || fail "the window titled $2 shows \"$shown\" in its title bar"
}
# Clicks a point given in the window's own (unscaled) coordinates, as the player's pointer does.
click_at() {
    local window=$1 x=$2 y=$3 X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $((X + x * scale)) $((Y + y * scale)) click 1
}
screenshot() {
    [ -z "$shots" ] || import -window root "$shots/$1.png"
}

main_window=$(window_named 'ポムレット') || fail "the main window never showed"
expect_shown_title "$main_window" 'ポムレット'
sleep 1  # the first paint
screenshot title
click_at "$main_window" 241 138  # the middle of すたあと, 110 x 37 at 186, 120
story_window=$(window_named 'ものがたり') || fail "a click on すたあと did not open the story screen"
expect_shown_title "$story_window" 'ものがたり'
sleep 1
screenshot story
click_at "$story_window" 52 304  # the middle of やめちゃお, 97 x 25 at 4, 292
confirm_box=$(window_named '確認') || fail "a click on やめちゃお did not ask whether to quit"
expect_shown_title "$confirm_box" '確認'
sleep 1
screenshot confirm

kill -TERM "$game"
code=0
wait "$game" || code=$?
[ "$code" -eq 0 ] || fail "the game ended with $code"
[ "$(cat "$game_folder/dat/my.dat")" = "$(printf '0\r\n1\r\n0\r\n')" ] || fail "the records were not stored"
