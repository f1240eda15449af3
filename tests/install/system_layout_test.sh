#!/usr/bin/env bash
# The built game laid out as a system install (program in usr/games, read-only data in
# usr/share/games/pomlette, no data beside the program), started headless and stopped as a logout
# does: the records go to the player's own data folder, the data folder is never written.
#   system_layout_test.sh BIN_DIR
set -euo pipefail
bin=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/game_process.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
unset XDG_DATA_HOME XDG_CONFIG_HOME

usr=$root/usr
data=$usr/share/games/pomlette
mkdir -p "$usr/games" "$data"
cp "$bin/pomlette" "$usr/games/"
cp -r "$bin/dat" "$bin/cg" "$data/"
rm -f "$data/dat/my.dat"
chmod -R a-w "$usr"
listing() { (cd "$usr" && find . -printf '%p %s %T@\n' | sort); }
before=$(listing)

status=0
fail() {
    echo "$*" >&2
    [ ! -f "$root/output" ] || cat "$root/output" >&2
    status=1
}
# Starts the game from elsewhere with HOME (and the other variables given) set.
start_from_elsewhere() {
    mkdir -p "$root/elsewhere"
    cd "$root/elsewhere"
    export HOME=$root/home "$@"
    start_game "$usr/games/pomlette" "$root/output"
    cd "$root"
}
# One start, stopped once; then the exit code.
play() {
    start_from_elsewhere "$@"
    stop_game
}
expect_records() {
    local file=$1 expected=$2
    if [ ! -f "$file" ]; then
        fail "no records at $file"
    elif [ "$(cat "$file")" != "$(printf "$expected")" ]; then
        fail "$file holds $(od -An -c "$file"), not $expected"
    fi
}

# The first start makes ~/.local/share/pomlette/my.dat, private to the player; the second counts 2.
mkdir -p "$root/home"
play || fail "the first start ended with $?"
expect_records "$root/home/.local/share/pomlette/my.dat" '0\r\n1\r\n0\r\n'
mode=$(stat -c %a "$root/home/.local/share/pomlette" 2>/dev/null || true)
[ "$mode" = 700 ] || fail "the records folder has mode $mode, not 700"
play || fail "the second start ended with $?"
expect_records "$root/home/.local/share/pomlette/my.dat" '0\r\n2\r\n0\r\n'

# XDG_DATA_HOME moves the records; records already there are read and counted on.
mkdir -p "$root/xdg/pomlette"
printf '150\r\n3\r\n1\r\n' >"$root/xdg/pomlette/my.dat"
play XDG_DATA_HOME="$root/xdg" || fail "the start with XDG_DATA_HOME ended with $?"
expect_records "$root/xdg/pomlette/my.dat" '150\r\n4\r\n1\r\n'

# No records folder can be made: the error box shows and holds the game until it is answered
# (here by a second stop); then the game ends.
printf 'a file, not a folder' >"$root/blocked"
start_from_elsewhere XDG_DATA_HOME="$root/blocked"
kill -TERM "$game"
sleep 2
kill -0 "$game" 2>/dev/null || fail "the failed save ended the game without its error box"
stop_game || fail "the start with no place for records ended with $?"
[ "$(cat "$root/blocked")" = 'a file, not a folder' ] || fail "the file in the way was changed"

chmod -R u+w "$usr"
[ "$(listing)" = "$before" ] || fail "the installed files changed: $(diff <(echo "$before") <(listing))"
exit $status
