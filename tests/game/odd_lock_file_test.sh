#!/usr/bin/env bash
# Something that is no regular file of its own where the records' lock goes (a FIFO no one writes
# to, a link to /dev/zero, a second name of the records themselves): the game shows its title
# screen all the same, ends, keeps its records and leaves the odd file as it was.
#   odd_lock_file_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/x11_game.sh" "$1" 1280x1024

lock=$game_folder/dat/my.dat.lock
for kind in fifo zero_link records_hard_link; do
    rm -f "$lock"
    case $kind in
        fifo) mkfifo "$lock" ;;
        zero_link) ln -s /dev/zero "$lock" ;;
        records_hard_link) ln "$game_folder/dat/my.dat" "$lock" ;;
    esac
    run_game '150\r\n3\r\n1\r\n'
    window_named "$game" 'ポムレット' >/dev/null || fail "$kind: no title screen"
    end_game
    [ "$(cat "$game_folder/dat/my.dat")" = "$(printf '150\r\n4\r\n1\r\n')" ] || fail "$kind: records not kept"
    case $kind in
        fifo) [ -p "$lock" ] || fail "$kind: the lock's FIFO was replaced" ;;
        zero_link) [ "$(readlink "$lock")" = /dev/zero ] || fail "$kind: the lock's link was replaced" ;;
        records_hard_link) [ -f "$lock" ] || fail "$kind: the records' second name was removed" ;;
    esac
done
