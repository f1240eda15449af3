#!/usr/bin/env bash
# Starts the installed game from its own folder, and puts the game into (or takes it out of)
# the desktop menu of the user who runs it.
set -euo pipefail

launcher=$(readlink -f "${BASH_SOURCE[0]}")
folder=$(dirname "$launcher")
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
entry_name=pomlette.desktop
icon_sizes=(16 32 48 64 128 256)

usage() {
    cat <<EOF
usage: pomlette.sh                 start the game
       pomlette.sh --desktop       put the game into your desktop menu ($data_home)
       pomlette.sh --no-desktop    take it out again
       pomlette.sh --desktop-entry [LAUNCHER]
                                   print the desktop entry that starts LAUNCHER (default: this one)
Other arguments go to the game. Your records are $folder/dat/my.dat.
Exit codes: 0 done, 1 failed, 2 wrong arguments.
EOF
}

fail() {
    echo "pomlette.sh: $*" >&2
    exit 1
}

# A path as one argument of Exec=: quoted, with the characters the quoting reserves escaped,
# then every backslash doubled for the string value, and % doubled for the field codes.
exec_argument() {
    case $1 in *$'\n'*) fail "a desktop entry cannot start a path with a line break: $1" ;; esac
    local escaped
    escaped=$(printf '%s' "$1" | sed -e 's/[\\"`$]/\\&/g' -e 's/\\/\\\\/g' -e 's/%/%%/g')
    printf '"%s"' "$escaped"
}

desktop_entry() {
    cat <<EOF
[Desktop Entry]
Type=Application
Version=1.4
Name=Pomlette
Name[ja]=ポムレット
GenericName=Click story game
Comment=Click the cat, the flower and the rupin, face the demon king and collect points
Exec=$(exec_argument "$1")
Icon=pomlette
Terminal=false
Categories=Game;AdventureGame;
Keywords=click;story;cat;
EOF
}

installed_icon() {
    echo "$folder/share/icons/hicolor/$1x$1/apps/pomlette.png"
}

register() {
    local applications="$data_home/applications"
    mkdir -p "$applications"
    desktop_entry "$launcher" >"$applications/$entry_name.new"
    mv -f "$applications/$entry_name.new" "$applications/$entry_name"
    local size
    for size in "${icon_sizes[@]}"; do
        local target="$data_home/icons/hicolor/${size}x${size}/apps"
        mkdir -p "$target"
        cp -f "$(installed_icon "$size")" "$target/pomlette.png"
    done
    # Menus look at the folders' times; the caches are refreshed where the tools exist.
    touch "$data_home/icons/hicolor"
    if command -v update-desktop-database >/dev/null; then update-desktop-database -q "$applications" || true; fi
    echo "The game is in your desktop menu: $applications/$entry_name"
}

unregister() {
    rm -f "$data_home/applications/$entry_name"
    local size
    for size in "${icon_sizes[@]}"; do
        rm -f "$data_home/icons/hicolor/${size}x${size}/apps/pomlette.png"
    done
    if [ -d "$data_home/applications" ] && command -v update-desktop-database >/dev/null; then
        update-desktop-database -q "$data_home/applications" || true
    fi
    echo "The game is out of your desktop menu."
}

case ${1:-} in
    --help | -h) usage ;;
    --desktop) [ $# -eq 1 ] || { usage >&2; exit 2; }; register ;;
    --no-desktop) [ $# -eq 1 ] || { usage >&2; exit 2; }; unregister ;;
    --desktop-entry) [ $# -le 2 ] || { usage >&2; exit 2; }; desktop_entry "${2:-$launcher}" ;;
    *) exec "$folder/pomlette" "$@" ;;
esac
