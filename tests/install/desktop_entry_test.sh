#!/usr/bin/env bash
# The installed desktop entry, icons and AppStream metadata, and the launcher's registration of
# the entry and icons in a player's own menu folders.
#   desktop_entry_test.sh PREFIX
set -euo pipefail
prefix=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME=$home/data
launcher=$(readlink -f "$prefix/pomlette.sh")
app_id=jp.example.Pomlette
status=0
fail() {
    echo "$*" >&2
    status=1
}

# Width and height from a PNG's header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'
}

check_entry() {
    local entry=$1
    desktop-file-validate "$entry" || fail "$entry does not validate"
    grep -qx "Exec=\"$launcher\"" "$entry" || fail "$entry does not start $launcher: $(grep '^Exec=' "$entry")"
    grep -qx 'Name=Pomlette' "$entry" || fail "$entry has no Latin name"
    grep -qx 'Name\[ja\]=ポムレット' "$entry" || fail "$entry has no Japanese name"
    grep -q '^Categories=Game;' "$entry" || fail "$entry is not in the Game category"
    grep -qx "Icon=$app_id" "$entry" || fail "$entry names another icon"
    # X11 shells match the windows, whose WM_CLASS is the program's name, to the entry by this.
    grep -qx 'StartupWMClass=pomlette' "$entry" || fail "$entry does not name the windows' class"
}

check_icons() {
    local hicolor=$1 size
    for size in 16 32 48 64 128 256; do
        local icon=$hicolor/${size}x${size}/apps/$app_id.png
        if [ ! -f "$icon" ]; then
            fail "no icon $icon"
        elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
            fail "$icon is $(png_size "$icon")"
        fi
    done
}

check_entry "$prefix/share/applications/$app_id.desktop"
check_icons "$prefix/share/icons/hicolor"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" >"$home/validate.log" ||
    fail "the metadata does not validate: $(cat "$home/validate.log")"

# The launcher puts the same entry and icons into the player's own folders and takes them out,
# and with them what earlier versions registered under the program's name.
mkdir -p "$XDG_DATA_HOME/applications" "$XDG_DATA_HOME/icons/hicolor/48x48/apps"
touch "$XDG_DATA_HOME/applications/pomlette.desktop" "$XDG_DATA_HOME/icons/hicolor/48x48/apps/pomlette.png"
"$prefix/pomlette.sh" --desktop >/dev/null || fail "pomlette.sh --desktop failed"
check_entry "$XDG_DATA_HOME/applications/$app_id.desktop"
check_icons "$XDG_DATA_HOME/icons/hicolor"
for old in applications/pomlette.desktop icons/hicolor/48x48/apps/pomlette.png; do
    [ ! -e "$XDG_DATA_HOME/$old" ] || fail "the old registration $old is still there"
done
"$prefix/pomlette.sh" --no-desktop >/dev/null || fail "pomlette.sh --no-desktop failed"
left=$(find "$XDG_DATA_HOME" -type f ! -name '*.cache' ! -name 'mimeinfo.cache')
[ -z "$left" ] || fail "left behind after --no-desktop: $left"

# Exec= of a launcher in a folder with characters the desktop entry reserves.
while IFS='|' read -r path expected; do
    entry=$home/case.desktop
    "$prefix/pomlette.sh" --desktop-entry "$path" >"$entry"
    desktop-file-validate "$entry" || fail "the entry for $path does not validate"
    actual=$(grep '^Exec=' "$entry")
    [ "$actual" = "Exec=$expected" ] || fail "for $path: $actual, not Exec=$expected"
done <<'CASES'
/home/mio/Games/pomlette/pomlette.sh|"/home/mio/Games/pomlette/pomlette.sh"
/home/mio/My Games/pomlette.sh|"/home/mio/My Games/pomlette.sh"
/home/mio/100% "fun"/pomlette.sh|"/home/mio/100%% \\"fun\\"/pomlette.sh"
/home/mio/$HOME`x`/pomlette.sh|"/home/mio/\\$HOME\\`x\\`/pomlette.sh"
/home/mio/back\slash/pomlette.sh|"/home/mio/back\\\\slash/pomlette.sh"
CASES
exit $status
