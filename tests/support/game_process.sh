# Starting a game and stopping it the way a logout does, for the shell tests that source it.
#   start_game PROGRAM OUTPUT_FILE [EXECUTABLE]
#       starts PROGRAM in the background (its pid in $game) and returns once EXECUTABLE (default:
#       PROGRAM; a launcher execs the game) runs and catches SIGTERM, or has ended. The game acts
#       on an early stop as soon as its main window is up. Needs POMLETTE_TEST_TOOLS, the
#       folder of the tests' helper programs.
#   stop_game [STOPS]
#       sends SIGTERM STOPS times (default once; each further one dismisses a box the stop left
#       open, such as a failed save's error box), waits for the end and returns the exit code.

start_game() {
    local program=$1 output=$2
    "$program" >"$output" 2>&1 &
    game=$!
    "${POMLETTE_TEST_TOOLS:?the folder of wait_for_stop_handler}/wait_for_stop_handler" "$game" "${3:-$1}" || true
}

stop_game() {
    local stops=${1:-1} code=0
    kill -TERM "$game" 2>/dev/null || true
    for _ in $(seq 2 "$stops"); do
        sleep 0.5
        kill -TERM "$game" 2>/dev/null || break
    done
    wait "$game" || code=$?
    game=
    return $code
}
