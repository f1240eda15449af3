#!/usr/bin/env bash
# Programs on an X server of their own, for the tests and benchmarks that drive real windows.
# Run:     x11.sh WIDTHxHEIGHT COMMAND [ARG...]   runs the command on a private display
# Source:  . x11.sh                               gives these functions
#   private_display WIDTHxHEIGHT  starts Xvfb, waits until it answers, exports DISPLAY; the
#                                 server is stopped when the script ends
#   at_exit COMMAND               runs COMMAND when the script ends (before the ones given earlier)
#   title_of WINDOW               the window's title (_NET_WM_NAME) in UTF-8, whatever the locale
#   windows_of PID                the ids of the visible windows of process PID
#   first_window PID              waits for a visible window of PID and prints its id
#   window_named PID TITLE        waits for a visible window of PID titled TITLE; its id
#   click_at WINDOW X Y [SCALE]   clicks at X, Y inside the window (times SCALE, default 1)
#   screenshot FILE               the whole screen into FILE (PNG)
# Everything that waits gives up after 30 seconds and fails.

exit_commands=()
at_exit() {
    exit_commands=("$*" "${exit_commands[@]}")
    trap 'for command in "${exit_commands[@]}"; do eval "$command" || true; done' EXIT
}

# Xvfb picks a free display number itself and tells it through -displayfd, so servers started
# at the same time never share a number. -noreset: by default the server resets whenever its
# last client leaves, and a client that connects during the reset is refused; a test's tools
# and programs come and go one after another, and on a busy machine one of them lands there.
private_display() {
    local folder server
    folder=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$folder/number" 2>"$folder/log" &
    server=$!
    at_exit "kill $server 2>/dev/null; wait $server 2>/dev/null; rm -rf '$folder'"
    for _ in $(seq 600); do
        [ -s "$folder/number" ] && break
        kill -0 "$server" 2>/dev/null || no_display "ended before it gave a display number" "$folder/log"
        sleep 0.05
    done
    [ -s "$folder/number" ] || no_display "gave no display number" "$folder/log"
    export DISPLAY=":$(head -n 1 "$folder/number")"
    # Only a server that answers is handed on, so that a slow start is never taken for a failure.
    for _ in $(seq 600); do
        xdpyinfo >/dev/null 2>&1 && return 0
        kill -0 "$server" 2>/dev/null || no_display "ended before it answered on $DISPLAY" "$folder/log"
        sleep 0.05
    done
    no_display "does not answer on $DISPLAY" "$folder/log"
}
no_display() {
    echo "Xvfb: $1" >&2
    cat "$2" >&2
    exit 1
}

# Read as bytes in hex and turned back into bytes: xprop prints text outside ASCII as escapes
# unless the locale is UTF-8, and xdotool's name lookups go through the locale too.
title_of() {
    local bytes
    bytes=$(xprop -id "$1" -notype -f _NET_WM_NAME 8x ' $0+' _NET_WM_NAME 2>/dev/null) || return 0
    bytes=${bytes#_NET_WM_NAME}
    case $bytes in *0x*) printf '%b' "$(echo "$bytes" | sed 's/ *0x/\\x/g; s/,//g')" ;; esac
}
# xdotool's --pid search may also list windows of other processes: each one's pid is checked.
windows_of() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        [ "$(xdotool getwindowpid "$window" 2>/dev/null)" != "$1" ] || echo "$window"
    done
}
first_window() {
    local window
    for _ in $(seq 300); do
        window=$(windows_of "$1" | head -n 1)
        if [ -n "$window" ]; then
            echo "$window"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
window_named() {
    local window
    for _ in $(seq 300); do
        for window in $(windows_of "$1"); do
            if [ "$(title_of "$window")" = "$2" ]; then
                echo "$window"
                return 0
            fi
        done
        sleep 0.1
    done
    echo "no window titled \"$2\"; the program shows:" >&2
    for window in $(windows_of "$1"); do
        echo "  \"$(title_of "$window")\"" >&2
    done
    return 1
}
# One xdotool, so the click follows the move in order. Not --sync, which waits for the pointer
# to move and so for ever when it is already there (the same button of the next start).
click_at() {
    local window=$1 x=$2 y=$3 scale=${4:-1} X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + x * scale)) $((Y + y * scale)) click 1
}
screenshot() {
    import -window root "$1"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    private_display "$1"
    shift
    "$@"
fi
