#!/usr/bin/env bash
# The Debian package: its contents and metadata, lintian, the desktop entry and the AppStream
# metadata; then installed into this machine, started headless with a temporary HOME twice and
# removed again. The records go to ~/.local/share/pomlette/my.dat and nothing under /usr changes.
# Installs and removes through sudo when not run as root; other runs wait for this one.
#   debian_package_test.sh PACKAGE_BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/game_process.sh"
# The newest, should an older version's package lie beside it.
deb=$(readlink -f "$(ls -t "$build/pomlette_"*"_$(dpkg --print-architecture).deb" | head -n 1)")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
app_id=jp.example.Pomlette
status=0
fail() {
    echo "$*" >&2
    status=1
}

# --- the package file ------------------------------------------------------------------------

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pomlette ] || fail "Package: $(field Package)"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
# The libraries come from dpkg-shlibdeps (FluidSynth through the music module), the soundfont
# and the fonts are named.
for needed in libqt6widgets6 libsdl2-2.0-0 libsoxr0 libfluidsynth3 timgm6mb-soundfont fonts-ipafont-gothic fonts-ipafont-mincho; do
    [[ ", $depends," =~ [,\|]\ $needed[\ ,] ]] || fail "Depends lacks $needed: $depends"
done
dpkg-deb -I "$deb" >/dev/null || fail "dpkg-deb -I cannot read the package"

dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|; s|/$||' | sort >"$work/contents"
for file in /usr/games/pomlette /usr/share/games/pomlette/dat/roll.dat /usr/share/games/pomlette/dat/1.wav \
            /usr/share/games/pomlette/dat/wa.mid /usr/share/games/pomlette/cg/pic_bak.bmp \
            /usr/share/games/pomlette/cg/pic9.bmp /usr/share/applications/$app_id.desktop \
            /usr/share/metainfo/$app_id.metainfo.xml /usr/share/icons/hicolor/48x48/apps/$app_id.png \
            /usr/share/icons/hicolor/256x256/apps/$app_id.png /usr/share/doc/pomlette/copyright \
            /usr/share/doc/pomlette/changelog.gz /usr/share/man/man6/pomlette.6.gz \
            /usr/lib/games/pomlette/pomlette-music.so; do
    grep -qx "$file" "$work/contents" || fail "the package lacks $file"
done
# Only the game under /usr/games, its music module and /usr/share: no records, no mixer library,
# no tools.
unexpected=$(grep -vx -e / -e /usr -e /usr/games -e /usr/games/pomlette -e /usr/lib -e /usr/lib/games \
    -e '/usr/lib/games/pomlette\(/pomlette-music\.so\)\?' -e '/usr/share\(/.*\)\?' "$work/contents" || true)
[ -z "$unexpected" ] || fail "the package holds files outside the game's folders: $unexpected"
! grep -q '/my\.dat$' "$work/contents" || fail "the package holds records"

lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
dpkg-deb -x "$deb" "$work/unpacked"
appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream" 2>&1 ||
    fail "appstreamcli: $(cat "$work/appstream")"
entry=$work/unpacked/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate failed on the entry"
grep -qx 'Exec="/usr/games/pomlette"' "$entry" || fail "the entry starts $(grep '^Exec=' "$entry")"
grep -qx "Icon=$app_id" "$entry" || fail "the entry names the icon $(grep '^Icon=' "$entry")"

# --- installed into this machine ---------------------------------------------------------------

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
installed() { dpkg-query -W -f='${Status}' pomlette 2>/dev/null | grep -q "install ok installed"; }
# Installed, or half so, or its configuration left: anything that a purge takes away.
present() {
    local state
    state=$(dpkg-query -W -f='${db:Status-Status}' pomlette 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != not-installed ]
}
apt_options=(-y -qq -o DPkg::Lock::Timeout=600)
remove_package() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge "${apt_options[@]}" pomlette >/dev/null 2>&1 ||
        "${as_root[@]}" dpkg --purge pomlette >/dev/null
}
holding_lock=
cleanup() {
    [ -z "${game:-}" ] || kill -KILL "$game" 2>/dev/null || true
    if [ -n "$holding_lock" ] && present; then remove_package; fi
    rm -rf "$work"
}
trap cleanup EXIT

# One test run at a time installs the package on this machine.
exec {lock}>/tmp/pomlette-package-test.lock
flock -w 1800 "$lock"
holding_lock=1
if present; then
    echo "removing the pomlette package a previous run left installed"
    remove_package
fi
echo "installing $deb"
if ! "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install "${apt_options[@]}" --no-install-recommends "$deb" >"$work/apt" 2>&1; then
    echo "apt could not install it, trying dpkg: $(tail -3 "$work/apt")"
    "${as_root[@]}" dpkg -i "$deb" >/dev/null
fi
installed || { fail "the package did not install"; exit 1; }

# The files the package put under /usr, with sizes and times, before the game runs (not the
# folders, which other packages share); a file new in the game's own folders shows by its time.
usr_listing() { dpkg -L pomlette | sort | while read -r path; do [ -d "$path" ] || stat -c '%n %s %Y' "$path"; done; }
usr_before=$(usr_listing)
touch "$work/installed"

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"
cd "$work"
records=$HOME/.local/share/pomlette/my.dat
for expected in '0\r\n1\r\n0\r\n' '0\r\n2\r\n0\r\n'; do
    start_game /usr/games/pomlette "$work/output"
    code=0
    stop_game || code=$?
    game=
    [ "$code" -eq 0 ] || fail "the installed game ended with $code: $(cat "$work/output")"
    if [ ! -f "$records" ]; then
        fail "no records at $records"
    elif [ "$(cat "$records")" != "$(printf "$expected")" ]; then
        fail "the records hold $(od -An -c "$records"), not $expected"
    fi
done

[ "$(usr_listing)" = "$usr_before" ] || fail "the installed files changed while the game ran"
written=$(find /usr/games/pomlette /usr/lib/games/pomlette /usr/share/games/pomlette -newer "$work/installed")
[ -z "$written" ] || fail "the game wrote under /usr: $written"
"${as_root[@]}" dpkg --verify pomlette || fail "dpkg --verify finds changed files"

remove_package
! present || fail "the package is still installed"
for path in /usr/games/pomlette /usr/lib/games/pomlette /usr/share/games/pomlette "/usr/share/applications/$app_id.desktop"; do
    [ ! -e "$path" ] || fail "$path is left after the removal"
done
[ "$status" -ne 0 ] || echo "the Debian package passed its checks"
exit $status
