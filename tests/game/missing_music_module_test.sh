#!/usr/bin/env bash
# The game with its music module and without it, under Xvfb: the secret start cues the music.
# Without the module the music stays silent with one line on stderr, the epilogue still shows
# and the game ends normally with the start counted in its records.
#   missing_music_module_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/x11_game.sh" "$1" 1280x1024

module_lines() { grep -c 'music module' "$game_folder/output" || true; }

for expected_lines in 0 1; do
    [ "$expected_lines" -eq 0 ] || rm "$game_folder/pomlette-music.so"
    run_game '0\r\n0\r\n1\r\n'
    main_window=$(window_named "$game" 'ポムレット') || fail "the main window"
    click_at "$main_window" 240 270  # ひみつすたあと
    window_named "$game" 'エピローグ' >/dev/null || fail "the epilogue screen"
    # The cue comes with the click; a second's wait lets a late report show.
    sleep 1
    [ "$(module_lines)" -eq "$expected_lines" ] || fail "$(module_lines) lines on the music module, not $expected_lines"
    end_game
    records=$(od -An -c "$game_folder/dat/my.dat" | tr -s ' ')
    [ "$records" = " 0 \r \n 1 \r \n 1 \r \n" ] || fail "the records hold$records"
done
