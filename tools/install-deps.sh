#!/usr/bin/env bash
# Installs the Debian packages the project needs; quiet and quick when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev
  libsdl2-dev
  libfluidsynth-dev fluidsynth timgm6mb-soundfont
  fonts-ipafont-gothic fonts-ipafont-mincho
  libinih-dev
  libgtest-dev libgmock-dev libbenchmark-dev python3
  clang libclang-rt-14-dev
  xvfb xauth imagemagick xdotool x11-utils
  pulseaudio pulseaudio-utils
  desktop-file-utils
)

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
