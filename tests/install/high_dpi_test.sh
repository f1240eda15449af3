#!/usr/bin/env bash
# The installed game on a screen scaled by two (QT_SCALE_FACTOR=2) under Xvfb: real pointer
# clicks at the places where the start button and the quit picture are drawn reach them.
#   high_dpi_test.sh PREFIX [SCREENSHOT_DIR]
# With a screenshot folder it also keeps title.png, story.png and confirm.png of the screen.
set -euo pipefail
if [ -z "${POMLETTE_UNDER_XVFB:-}" ]; then
    POMLETTE_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" "$@"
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
# The visible window of the game with this title.
window_named() {
    timeout 30 xdotool search --sync --onlyvisible --pid "$game" --name "^$1\$" | head -n 1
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
sleep 1  # the first paint
screenshot title
click_at "$main_window" 241 138  # the middle of すたあと, 110 x 37 at 186, 120
story_window=$(window_named 'ものがたり') || fail "a click on すたあと did not open the story screen"
sleep 1
screenshot story
click_at "$story_window" 52 304  # the middle of やめちゃお, 97 x 25 at 4, 292
window_named '確認' >/dev/null || fail "a click on やめちゃお did not ask whether to quit"
sleep 1
screenshot confirm

kill -TERM "$game"
code=0
wait "$game" || code=$?
[ "$code" -eq 0 ] || fail "the game ended with $code"
[ "$(cat "$game_folder/dat/my.dat")" = "$(printf '0\r\n1\r\n0\r\n')" ] || fail "the records were not stored"
