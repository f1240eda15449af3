#!/usr/bin/env bash
# The real game under Xvfb with no sound server to reach and no ALSA device: the title screen
# shows, the story can be clicked, a close saves the records, and stderr says once why it is
# silent.
#   no_sound_server_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/x11_game.sh" "$1" 1280x1024
# SDL chooses its backend itself and finds nothing.
unset SDL_AUDIODRIVER
mkdir -m 700 "$game_folder/runtime"
: >"$game_folder/alsa.conf"
export PULSE_SERVER=unix:$game_folder/no-server ALSA_CONFIG_PATH=$game_folder/alsa.conf
export XDG_RUNTIME_DIR=$game_folder/runtime

run_game '0\r\n0\r\n0\r\n'
main_window=$(window_named "$game" 'ポムレット') || fail "the main window"
click_at "$main_window" 241 138  # すたあと
story_window=$(window_named "$game" 'ものがたり') || fail "the story screen"
click_at "$story_window" 120 160
sleep 0.5
window_named "$game" 'ものがたり' >/dev/null || fail "the story screen after a click"
end_game

[ "$(cat "$game_folder/dat/my.dat")" = "$(printf '0\r\n1\r\n0\r\n')" ] || fail "the records: $(od -c "$game_folder/dat/my.dat")"
[ "$(grep -c 'pomlette: no sound (No wave output devices available)' "$game_folder/output")" = 1 ] ||
    fail "no single line on stderr says why the game is silent"
