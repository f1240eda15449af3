#!/usr/bin/env bash
# Starts the installed game headless through its launcher from elsewhere, stops it as a logout
# does and checks that it stored its records in its own folder.
#   installed_game_test.sh PREFIX
set -euo pipefail
prefix=$1
elsewhere=$(mktemp -d)
trap 'rm -rf "$elsewhere"' EXIT
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=$elsewhere/config
records=$prefix/dat/my.dat
printf '150\r\n3\r\n0\r\n' >"$records"

source "$(dirname "${BASH_SOURCE[0]}")/../support/game_process.sh"
cd "$elsewhere"
start_game "$prefix/pomlette.sh" "$elsewhere/output" "$prefix/pomlette"
code=0
stop_game || code=$?

status=0
if [ "$code" -ne 0 ]; then
    echo "the game ended with $code:" >&2
    cat "$elsewhere/output" >&2
    status=1
fi
if [ "$(cat "$records")" != "$(printf '150\r\n4\r\n0\r\n')" ]; then
    echo "the start was not counted in $records: $(od -An -c "$records")" >&2
    status=1
fi
if [ -e "$elsewhere/dat" ]; then
    echo "the game wrote into its current directory" >&2
    status=1
fi
exit $status
