#!/usr/bin/env bash
# Installs the Debian packages the project needs; quiet and quick when all are present.
#   install-deps.sh          what building, packaging and playing the game need
#   install-deps.sh --test   that, and what the tests, the fuzzers and the benchmarks need
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build pkg-config file
  qt6-base-dev libfontconfig-dev
  libsdl2-dev libpulse-dev
  libfluidsynth-dev fluidsynth timgm6mb-soundfont
  fonts-ipafont-gothic fonts-ipafont-mincho
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev python3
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

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
