#!/usr/bin/env bash
# Installing again, over a folder that has been played, keeps the player's records and
# brings back data files that went missing. The first install is given a relative prefix,
# which the desktop entry must still name absolutely.
#   install_keeps_records_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

build=$(readlink -f "$build")
status=0
(cd "$(dirname "$prefix")" && cmake --install "$build" --prefix "$(basename "$prefix")" >/dev/null)
if ! grep -qx "Exec=\"$(readlink -f "$prefix")/pomlette.sh\"" "$prefix/share/applications/jp.example.Pomlette.desktop"; then
    echo "the entry does not start the launcher: $(grep '^Exec=' "$prefix/share/applications/jp.example.Pomlette.desktop")" >&2
    status=1
fi
printf '1200\r\n7\r\n2\r\n' >"$prefix/dat/my.dat"
rm "$prefix/dat/roll.dat"
cmake --install "$build" --prefix "$prefix" >/dev/null

if [ "$(cat "$prefix/dat/my.dat")" != "$(printf '1200\r\n7\r\n2\r\n')" ]; then
    echo "the install replaced the records: $(od -An -c "$prefix/dat/my.dat")" >&2
    status=1
fi
if [ ! -s "$prefix/dat/roll.dat" ]; then
    echo "the install did not bring back dat/roll.dat" >&2
    status=1
fi
exit $status
