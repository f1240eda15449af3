#!/usr/bin/env bash
# Installing again, over a folder that has been played, keeps the player's records and
# brings back data files that went missing.
#   install_keeps_records_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
printf '1200\r\n7\r\n2\r\n' >"$prefix/dat/my.dat"
rm "$prefix/dat/roll.dat"
cmake --install "$build" --prefix "$prefix" >/dev/null

status=0
if [ "$(cat "$prefix/dat/my.dat")" != "$(printf '1200\r\n7\r\n2\r\n')" ]; then
    echo "the install replaced the records: $(od -An -c "$prefix/dat/my.dat")" >&2
    status=1
fi
if [ ! -s "$prefix/dat/roll.dat" ]; then
    echo "the install did not bring back dat/roll.dat" >&2
    status=1
fi
exit $status
