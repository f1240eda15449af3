# The built game in a folder of its own under Xvfb, for the tests that drive it there. Sourced by
# a script that already runs on its own X display:  . x11_game.sh BIN_DIR
# The folder and every copy still running go at the end. It gives:
#   start_game RECORDS  writes dat/my.dat (a printf format) and starts the game; its pid in $game
#   stop_game           stops $game as a logout does; fails unless it ends with 0
#   fail TEXT           prints TEXT and the game's output, and ends the test
#   game_windows        prints the ids of the visible windows of $game
#   game_window         waits for a visible window of $game and prints its id
#   window_named NAME   waits for a visible window of $game named NAME and prints its id
#   click_at WINDOW X Y clicks at X, Y inside the window
game_folder=$(mktemp -d)
game= first=
trap 'for pid in $game $first; do kill -KILL "$pid" 2>/dev/null || true; done; rm -rf "$game_folder"' EXIT
cp -r "$1/pomlette" "$1/pomlette-music.so" "$1/dat" "$1/cg" "$game_folder/"
export QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$game_folder/config

fail() {
    echo "$*" >&2
    cat "$game_folder/output" >&2
    exit 1
}
start_game() {
    printf "$1" >"$game_folder/dat/my.dat"
    "$game_folder/pomlette" >"$game_folder/output" 2>&1 &
    game=$!
}
stop_game() {
    kill -TERM "$game"
    wait "$game" || fail "the game ended with $?"
    game=
}
# xdotool's --pid search may also list windows of other processes: each one's pid is checked.
game_windows() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$game" 2>/dev/null); do
        [ "$(xdotool getwindowpid "$window" 2>/dev/null)" != "$game" ] || echo "$window"
    done
}
game_window() {
    local window
    for _ in $(seq 100); do
        window=$(game_windows | head -n 1)
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# Waits until a visible window of the game bears exactly this name; prints its id.
window_named() {
    local window
    for _ in $(seq 100); do
        for window in $(game_windows); do
            if [ "$(xdotool getwindowname "$window")" = "$1" ]; then
                echo "$window"
                return 0
            fi
        done
        sleep 0.1
    done
    echo "no window named \"$1\"; the game shows:" >&2
    for window in $(game_windows); do
        echo "  \"$(xdotool getwindowname "$window")\"" >&2
    done
    return 1
}
click_at() {
    local window=$1 x=$2 y=$3 X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $((X + x)) $((Y + y)) click 1
}
