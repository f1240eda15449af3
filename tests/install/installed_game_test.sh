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

cd "$elsewhere"
"$prefix/pomlette.sh" >"$elsewhere/output" 2>&1 &
game=$!

# The stop is only safe once the game catches SIGTERM (bit 15 of SigCgt); it acts on an
# early stop as soon as its main window is up.
catches_sigterm() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$game/status" 2>/dev/null) || return 1
    [ -n "$mask" ] && [ "$(readlink "/proc/$game/exe")" = "$(readlink -f "$prefix/pomlette")" ] &&
        (( (16#$mask >> 14) & 1 ))
}
for _ in $(seq 600); do
    catches_sigterm && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
done
kill -TERM "$game" 2>/dev/null || true
code=0
wait "$game" || code=$?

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
