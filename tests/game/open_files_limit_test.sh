#!/usr/bin/env bash
# Too few descriptors for a run, from a tight limit or from many a parent left open: the game
# says so and ends with 1 before it touches the records. A low soft limit under a higher hard one
# is raised, and the game plays.
#   open_files_limit_test.sh BIN_DIR
set -euo pipefail
. "$(dirname "$0")/x11_game.sh" "$1" 1280x1024

records='150\r\n3\r\n1\r\n'
limited=$game_folder/limited
# The limits count from what this shell has open already (what ctest gave it among them): the
# dynamic loader needs one descriptor more to start the program at all.
already_open=$(($(ls /proc/$$/fd | wc -l) - 1))  # less the substitution's own pipe
for room in 2 8 40 80+inherited; do
    limit=$((already_open + ${room%+*}))
    printf "$records" >"$game_folder/dat/my.dat"
    inherited=()
    if [[ $room == *+inherited ]]; then
        for _ in $(seq 30); do
            exec {fd}</dev/null
            inherited+=("$fd")
        done
    fi
    code=0
    prlimit --nofile="$limit:$limit" "$game_folder/pomlette" >"$game_folder/output" 2>&1 || code=$?
    for fd in "${inherited[@]}"; do exec {fd}<&-; done
    [ "$code" = 1 ] || fail "room for $room: ended with $code"
    grep -q '^pomlette: too few open files allowed' "$game_folder/output" || fail "room for $room: no message"
    [ "$(cat "$game_folder/dat/my.dat")" = "$(printf "$records")" ] || fail "room for $room: the records changed"
    [ ! -e "$game_folder/dat/my.dat.lock" ] || fail "room for $room: a lock was left"
done

printf '#!/bin/sh\nexec prlimit --nofile=%d:1024 "%s"\n' $((already_open + 8)) "$game_folder/pomlette" >"$limited"
chmod +x "$limited"
printf "$records" >"$game_folder/dat/my.dat"
start_game "$limited" "$game_folder/output" "$game_folder/pomlette"
window_named "$game" 'ポムレット' >/dev/null || fail "raised limit: no title screen"
end_game
[ "$(cat "$game_folder/dat/my.dat")" = "$(printf '150\r\n4\r\n1\r\n')" ] || fail "raised limit: records not stored"
