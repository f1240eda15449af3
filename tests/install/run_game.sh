# Starting a game headless and stopping it the way a logout does, for the tests that source it.
#   start_game PROGRAM OUTPUT_FILE [EXECUTABLE]
#       starts PROGRAM in the background (its pid in $game) and returns once EXECUTABLE (default:
#       PROGRAM; a launcher execs the game) runs and catches SIGTERM (bit 15 of SigCgt). The game
#       acts on an early stop as soon as its main window is up.
#   stop_game [STOPS]
#       sends SIGTERM STOPS times (default once; each further one dismisses a box the stop left
#       open, such as a failed save's error box), waits for the end and returns the exit code.

start_game() {
    local program=$1 output=$2 executable mask
    executable=$(readlink -f "${3:-$1}")
    "$program" >"$output" 2>&1 &
    game=$!
    for _ in $(seq 600); do
        kill -0 "$game" 2>/dev/null || return 0
        mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$game/status" 2>/dev/null) || mask=
        if [ -n "$mask" ] && [ "$(readlink "/proc/$game/exe")" = "$executable" ] && (( (16#$mask >> 14) & 1 )); then
            return 0
        fi
        sleep 0.1
    done
}

stop_game() {
    local stops=${1:-1} code=0
    kill -TERM "$game" 2>/dev/null || true
    for _ in $(seq 2 "$stops"); do
        sleep 0.5
        kill -TERM "$game" 2>/dev/null || break
    done
    wait "$game" || code=$?
    return $code
}
