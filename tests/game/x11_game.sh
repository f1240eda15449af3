# The built game in a folder of its own on a private X display, for the tests that drive it
# there:  . x11_game.sh BIN_DIR WIDTHxHEIGHT
# The folder and every copy still running go at the end. Besides the functions of x11.sh and
# game_process.sh it gives:
#   run_game RECORDS  writes dat/my.dat (a printf format) and starts the game; its pid in $game
#   end_game          stops $game as a logout does; fails unless it ends with 0
#   fail TEXT         prints TEXT and the game's output, and ends the test
support=$(dirname "${BASH_SOURCE[0]}")/../support
. "$support/x11.sh"
. "$support/game_process.sh"
private_display "$2"
game_folder=$(mktemp -d)
game= first=
at_exit 'for pid in $game $first; do kill -KILL "$pid" 2>/dev/null; done; rm -rf "$game_folder"'
cp -r "$1/pomlette" "$1/pomlette-music.so" "$1/dat" "$1/cg" "$game_folder/"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$game_folder/config

fail() {
    echo "$*" >&2
    cat "$game_folder/output" >&2
    exit 1
}
run_game() {
    printf "$1" >"$game_folder/dat/my.dat"
    start_game "$game_folder/pomlette" "$game_folder/output"
}
end_game() {
    stop_game || fail "the game ended with $?"
}
