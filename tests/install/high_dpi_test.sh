#!/usr/bin/env bash
# The installed game on a screen scaled by two (QT_SCALE_FACTOR=2) under Xvfb: real pointer
# clicks at the places where the start button and the quit picture are drawn reach them, and each
# window shows its own title, nothing appended.
#   high_dpi_test.sh PREFIX [SCREENSHOT_DIR]
# With a screenshot folder it also keeps title.png, story.png and confirm.png of the screen.
set -euo pipefail
support=$(dirname "$0")/../support
. "$support/x11.sh"
. "$support/game_process.sh"
private_display 1600x1200
prefix=$1 shots=${2:-}
game_folder=$(mktemp -d)
game=
at_exit '[ -z "$game" ] || kill -KILL "$game" 2>/dev/null; rm -rf "$game_folder"'
cp -r "$prefix/pomlette" "$prefix/pomlette.sh" "$prefix/dat" "$prefix/cg" "$game_folder/"
printf '0\r\n0\r\n0\r\n' >"$game_folder/dat/my.dat"
export QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$game_folder/config
scale=2

start_game "$game_folder/pomlette.sh" "$game_folder/output" "$game_folder/pomlette"

fail() {
    echo "$*" >&2
    cat "$game_folder/output" >&2
    exit 1
}
keep_screen() {
    [ -z "$shots" ] || screenshot "$shots/$1.png"
}

# The titles are the ones the window manager would show: Qt gives them no suffix.
main_window=$(window_named "$game" 'ポムレット') || fail "the main window never showed"
sleep 1  # the first paint
keep_screen title
click_at "$main_window" 241 138 "$scale"  # the middle of すたあと, 110 x 37 at 186, 120
story_window=$(window_named "$game" 'ものがたり') || fail "a click on すたあと did not open the story screen"
sleep 1
keep_screen story
click_at "$story_window" 52 304 "$scale"  # the middle of やめちゃお, 97 x 25 at 4, 292
window_named "$game" '確認' >/dev/null || fail "a click on やめちゃお did not ask whether to quit"
sleep 1
keep_screen confirm

code=0
stop_game || code=$?
[ "$code" -eq 0 ] || fail "the game ended with $code"
[ "$(cat "$game_folder/dat/my.dat")" = "$(printf '0\r\n1\r\n0\r\n')" ] || fail "the records were not stored"
