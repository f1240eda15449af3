#!/usr/bin/env bash
# The captions a desktop shows in the title bars (the window names under X11, in Xvfb): each
# window's own caption as it is, nothing appended to it.
#   window_titles_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/x11_game.sh" "$1" 1280x1024

run_game '0\r\n0\r\n0\r\n'
main_window=$(window_named "$game" 'ポムレット') || fail "the main window"
click_at "$main_window" 241 138  # すたあと
story_window=$(window_named "$game" 'ものがたり') || fail "the story screen"
click_at "$story_window" 52 304  # やめちゃお
window_named "$game" '確認' >/dev/null || fail "the confirmation box"
end_game

run_game '0\r\n0\r\n1\r\n'
main_window=$(window_named "$game" 'ポムレット') || fail "the main window"
click_at "$main_window" 240 270  # ひみつすたあと
window_named "$game" 'エピローグ' >/dev/null || fail "the epilogue screen"
end_game

# A second copy while the first runs on the same records: the plain box, titled as the game.
run_game '0\r\n0\r\n0\r\n'
window_named "$game" 'ポムレット' >/dev/null || fail "the main window"
first=$game
start_game "$game_folder/pomlette" "$game_folder/output"
window_named "$game" 'ポムレット' >/dev/null || fail "the second copy's box"
code=0
stop_game || code=$?
[ "$code" = 1 ] || fail "the second copy ended with $code"
game=$first first=
end_game
