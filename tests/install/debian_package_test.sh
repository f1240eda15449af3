#!/usr/bin/env bash
# The Debian package: its contents and metadata, lintian, the desktop entry and the AppStream
# metadata; then installed by dpkg into a throwaway root that knows this machine's packages,
# started headless from there with a temporary HOME twice and purged again. The records go to
# ~/.local/share/pomlette/my.dat and nothing of the installed files changes. Needs no root and
# leaves this machine's packages, a pomlette installed on it included, as they were.
#   debian_package_test.sh PACKAGE_BUILD_DIR
set -euo pipefail
build=$1
source "$(dirname "${BASH_SOURCE[0]}")/../support/game_process.sh"
# The newest, should an older version's package lie beside it.
deb=$(readlink -f "$(ls -t "$build/pomlette_"*"_$(dpkg --print-architecture).deb" | head -n 1)")
work=$(mktemp -d)
game=
cleanup() {
    [ -z "$game" ] || kill -KILL "$game" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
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
for needed in libqt6widgets6 libsdl2-2.0-0 libsoxr0 libsndfile1 libfluidsynth3 timgm6mb-soundfont fonts-ipafont-gothic fonts-ipafont-mincho; do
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

# lintian leaves a file of its own in the temporary folder.
TMPDIR=$work lintian --fail-on error "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
dpkg-deb -x "$deb" "$work/unpacked"
appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/$app_id.metainfo.xml" >"$work/appstream" 2>&1 ||
    fail "appstreamcli: $(cat "$work/appstream")"
entry=$work/unpacked/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate failed on the entry"
grep -qx 'Exec="/usr/games/pomlette"' "$entry" || fail "the entry starts $(grep '^Exec=' "$entry")"
grep -qx "Icon=$app_id" "$entry" || fail "the entry names the icon $(grep '^Icon=' "$entry")"

# --- installed into a throwaway root -------------------------------------------------------------

# A root of its own whose dpkg database is this machine's, less any pomlette, so that dpkg checks
# the dependencies and the files of the installed packages as on a fresh install. Its interest in
# triggers is left out: the caches they rebuild are the machine's own.
root=$work/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
awk -v RS= -v ORS='\n\n' '!/(^|\n)Package: pomlette\n/' /var/lib/dpkg/status >"$admin/status"
for file in arch diversions statoverride; do
    [ ! -e "/var/lib/dpkg/$file" ] || cp "/var/lib/dpkg/$file" "$admin/"
done
find /var/lib/dpkg/info -maxdepth 1 -type f ! -name 'pomlette.*' ! -name 'pomlette:*' ! -name '*.triggers' \
    -exec cp -t "$admin/info" {} +
# fakeroot gives dpkg the root it expects for the files' owners; dpkg wants root's PATH.
private_dpkg() { PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin fakeroot dpkg --root="$root" --log="$work/dpkg.log" "$@"; }
present() {
    local state
    state=$(dpkg-query --root="$root" -W -f='${db:Status-Status}' pomlette 2>/dev/null) || return 1
    [ -n "$state" ] && [ "$state" != not-installed ]
}

echo "installing $deb into a throwaway root"
private_dpkg -i "$deb" >"$work/install" 2>&1 || { fail "dpkg could not install it: $(cat "$work/install")"; exit 1; }
[ "$(dpkg-query --root="$root" -W -f='${db:Status-Status}' pomlette)" = installed ] ||
    { fail "the package did not install: $(cat "$work/install")"; exit 1; }

# The files the package put into the root, with sizes and times, before the game runs (not the
# folders, which other packages share); a file new in the game's own folders shows by its time.
usr_listing() {
    dpkg-query --root="$root" -L pomlette | sort | while read -r path; do
        [ -d "$root$path" ] || stat -c '%n %s %Y' "$root$path"
    done
}
usr_before=$(usr_listing)
touch "$work/installed"

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy HOME=$work/home
unset XDG_DATA_HOME XDG_CONFIG_HOME
mkdir -p "$HOME"
cd "$work"
records=$HOME/.local/share/pomlette/my.dat
for expected in '0\r\n1\r\n0\r\n' '0\r\n2\r\n0\r\n'; do
    start_game "$root/usr/games/pomlette" "$work/output"
    code=0
    stop_game || code=$?
    [ "$code" -eq 0 ] || fail "the installed game ended with $code: $(cat "$work/output")"
    if [ ! -f "$records" ]; then
        fail "no records at $records"
    elif [ "$(cat "$records")" != "$(printf "$expected")" ]; then
        fail "the records hold $(od -An -c "$records"), not $expected"
    fi
done

[ "$(usr_listing)" = "$usr_before" ] || fail "the installed files changed while the game ran"
written=$(find "$root/usr/games/pomlette" "$root/usr/lib/games/pomlette" "$root/usr/share/games/pomlette" \
    -newer "$work/installed")
[ -z "$written" ] || fail "the game wrote into its installed folders: $written"
dpkg --root="$root" --verify pomlette || fail "dpkg --verify finds changed files"

private_dpkg --purge pomlette >"$work/purge" 2>&1 || fail "dpkg could not purge it: $(cat "$work/purge")"
! present || fail "the package is still installed"
for path in /usr/games/pomlette /usr/lib/games/pomlette /usr/share/games/pomlette "/usr/share/applications/$app_id.desktop"; do
    [ ! -e "$root$path" ] || fail "$path is left after the removal"
done
[ "$status" -ne 0 ] || echo "the Debian package passed its checks"
exit $status
