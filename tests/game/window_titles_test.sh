#!/usr/bin/env bash
# The captions a desktop shows in the title bars (the window names under X11, in Xvfb): each
# window's own caption as it is, nothing appended to it.
#   window_titles_test.sh BIN_DIR
set -euo pipefail
if [ -z "${POMLETTE_UNDER_XVFB:-}" ]; then
    POMLETTE_UNDER_XVFB=1 exec "$(dirname "$0")/../support/on_private_display.sh" 1280x1024 bash "$0" "$@"
fi
. "$(dirname "$0")/x11_game.sh" "$1"

start_game '0\r\n0\r\n0\r\n'
main_window=$(window_named 'ポムレット') || fail "the main window"
click_at "$main_window" 241 138  # すたあと
story_window=$(window_named 'ものがたり') || fail "the story screen"
click_at "$story_window" 52 304  # やめちゃお
window_named '確認' >/dev/null || fail "the confirmation box"
stop_game

start_game '0\r\n0\r\n1\r\n'
main_window=$(window_named 'ポムレット') || fail "the main window"
click_at "$main_window" 240 270  # ひみつすたあと
window_named 'エピローグ' >/dev/null || fail "the epilogue screen"
stop_game

# A second copy while the first runs on the same records: the plain box, titled as the game.
start_game '0\r\n0\r\n0\r\n'
window_named 'ポムレット' >/dev/null || fail "the main window"
first=$game
"$game_folder/pomlette" >"$game_folder/output" 2>&1 &
game=$!
window_named 'ポムレット' >/dev/null || fail "the second copy's box"
kill -TERM "$game"
code=0
wait "$game" || code=$?
[ "$code" = 1 ] || fail "the second copy ended with $code"
game=$first first=
stop_game
