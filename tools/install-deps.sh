#!/usr/bin/env bash
# Installs the Debian packages the project needs; quiet and quick when all are present.
#   install-deps.sh          what building, packaging and playing the game need
#   install-deps.sh --test   that, and what the tests, the fuzzers and the benchmarks need
# Installing needs root: it runs apt-get through sudo when the user may use it; otherwise it
# stops at once and prints the su command that does it. While another apt or dpkg runs (the
# automatic updates after a fresh install), it waits for it up to five minutes.
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config file
  qt6-base-dev libfontconfig-dev
  libsdl2-dev libpulse-dev libsoxr-dev
  libfluidsynth-dev fluidsynth timgm6mb-soundfont
  fonts-ipafont-gothic fonts-ipafont-mincho
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev python3
  libsamplerate0-dev
  libsdl2-mixer-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth imagemagick xdotool x11-utils
  pulseaudio pulseaudio-utils
  pipewire pipewire-pulse wireplumber dbus-user-session
  desktop-file-utils lintian appstream
)

packages=("${run_packages[@]}")
case ${1:-} in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [--test]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

say() { echo "install-deps: $*"; }

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  # A password prompt is fine for a member of the sudo group; anyone else would only be refused.
  if command -v sudo >/dev/null && { sudo -n true 2>/dev/null || id -nG | grep -qw sudo; }; then
    as_root=(sudo)
  else
    say "installing ${missing[*]} needs root, and $(id -un) may not use sudo. Run as root:"
    echo "  su -c '$(readlink -f "$0")${1:+ $1}'"
    exit 1
  fi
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
# rewritten in place on a terminal, every tenth of the way otherwise. The progress comes on
# standard output (sudo passes no other descriptor on).
apt_step() {
  local log status=0
  log=$(mktemp)
  wait_for_package_manager
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$lock_wait \
    -o APT::Status-Fd=1 "$@" 2>>"$log" | show_progress "$log" || status=$?
  if [ "$status" -ne 0 ]; then
    cat "$log" >&2
  fi
  rm -f "$log"
  return "$status"
}
show_progress() {
  local line kind percent what shown=-10
  while IFS= read -r line; do
    IFS=: read -r kind _ percent what <<<"$line"
    if [ "$kind" != pmstatus ] && [ "$kind" != dlstatus ]; then
      echo "$line" >>"$1"
      continue
    fi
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

say "updating the package lists"
apt_step update -q
say "installing ${#missing[@]} packages: ${missing[*]}"
apt_step install -y -q --no-install-recommends "${missing[@]}"
say "done"
