#!/usr/bin/env bash
# Installs the Debian packages the project needs, without their recommendations; quiet and quick
# when all are present.
#   install-deps.sh          what building, packaging and playing the game need
#   install-deps.sh --test   that, and what the tests, the fuzzers and the benchmarks need
# Installing needs root: when the user may use sudo it runs itself through sudo once (the only
# password prompt); otherwise it stops at once and prints the su command that does it. While
# another apt or dpkg runs (the automatic updates after a fresh install), it waits for it up to
# five minutes. The sound servers the tests start on their own are not left to start at login:
# a user service or an autostart entry that the install enables, and that was not enabled
# before, is turned off again.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config file
  qt6-base-dev libfontconfig-dev
  libsdl2-dev libpulse-dev libsoxr-dev libsndfile1-dev
  libfluidsynth-dev timgm6mb-soundfont
  fonts-ipafont-gothic fonts-ipafont-mincho
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev python3
  libsamplerate0-dev
  sox flac vorbis-tools opus-tools lame
  libsdl2-mixer-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth imagemagick xdotool x11-utils
  pulseaudio pulseaudio-utils
  pipewire pipewire-pulse wireplumber dbus-daemon
  desktop-file-utils lintian appstream fakeroot
)

packages=("${run_packages[@]}")
case ${1:-} in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [--test]" >&2; exit 2 ;;
esac

say() { echo "install-deps: $*"; }

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  # sudo -v says without asking whether the user may use sudo at all, whatever grants it.
  sudo_check=$(LC_ALL=C sudo -n -v 2>&1) && exec sudo -- "$(readlink -f "$0")" "$@"
  if command -v sudo >/dev/null && [[ $sudo_check == *"password is required"* ]]; then
    [ -t 0 ] && exec sudo -- "$(readlink -f "$0")" "$@"
    say "installing ${missing[*]} needs root, and sudo can ask for your password only in a terminal."
    echo "  Run this in a terminal, or as root:  su -c '$(readlink -f "$0")${1:+ $1}'"
  else
    say "installing ${missing[*]} needs root, and $(id -un) may not use sudo. Run as root:"
    echo "  su -c '$(readlink -f "$0")${1:+ $1}'"
  fi
  exit 1
fi

# Another apt or dpkg holds one of these locks while it runs; /proc/locks names them by inode.
package_manager_busy() {
  local file
  for file in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock; do
    [ -e "$file" ] && grep -qE ":$(stat -c %i "$file") " /proc/locks && return 0
  done
  return 1
}
lock_wait=300
wait_for_package_manager() {
  package_manager_busy || return 0
  say "another apt or dpkg is running (automatic updates?); waiting for it up to $((lock_wait / 60)) minutes"
  for _ in $(seq "$lock_wait"); do
    package_manager_busy || return 0
    sleep 1
  done
}

# apt-get with its own output kept aside (shown when it fails) and its progress as one line:
# rewritten in place on a terminal, every tenth of the way otherwise. The progress lines come on
# standard output among apt's own; each phase (downloading, installing) counts from 0 again.
apt_step() {
  local log status=0
  log=$(mktemp)
  wait_for_package_manager
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$lock_wait \
    -o APT::Status-Fd=1 "$@" 2>>"$log" | show_progress "$log" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}
show_progress() {
  local line kind phase= percent what shown
  while IFS= read -r line; do
    IFS=: read -r kind _ percent what <<<"$line"
    if [ "$kind" != pmstatus ] && [ "$kind" != dlstatus ]; then
      echo "$line" >>"$1"
      continue
    fi
    [ "$kind" = "$phase" ] || { phase=$kind; shown=-10; }
    percent=${percent%.*}
    if [ -t 1 ]; then
      printf '\r\033[K  %3d%% %s' "$percent" "$what"
    elif [ "$percent" -ge $((shown + 10)) ]; then
      shown=$percent
      printf '  %3d%% %s\n' "$percent" "$what"
    fi
  done
  if [ -t 1 ]; then printf '\r\033[K'; fi
}

# What starts at every user's login: the user services enabled for all users and the autostart
# entries that are not hidden.
login_entries() {
  find /etc/systemd/user -type l -printf 'unit %P\n' 2>/dev/null
  local entry
  for entry in /etc/xdg/autostart/*.desktop; do
    [ -f "$entry" ] && ! grep -qx 'Hidden=true' "$entry" && echo "autostart ${entry##*/}"
  done
  return 0
}
# Turns off what the install enabled at login and what was not there before: a new service link
# goes (as "systemctl --global disable" takes it; the packages' upgrades then leave it off), a new
# autostart entry is hidden.
keep_logins_as_before() {
  local kind name
  while read -r kind name; do
    case $kind in
      unit) rm -f "/etc/systemd/user/$name" ;;
      autostart) echo "Hidden=true" >>"/etc/xdg/autostart/$name" ;;
    esac
    say "not started at login: ${name##*/}"
  done < <(comm -13 <(sort <<<"$1") <(login_entries | sort))
}

logins_before=$(login_entries)
say "updating the package lists"
apt_step update -q
say "installing ${#missing[@]} packages: ${missing[*]}"
status=0
# The downloaded package files go once installed (and only those: apt's cache stays as it was).
apt_step install -y -q --no-install-recommends -o APT::Keep-Downloaded-Packages=false "${missing[@]}" || status=$?
keep_logins_as_before "$logins_before"
[ "$status" -eq 0 ] || exit "$status"
say "done"
