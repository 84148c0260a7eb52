#!/usr/bin/env bash
# Installs what building, running and testing the program needs on Debian 12.
# Skips apt entirely when every package is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-tools-dev designer-qt6
  libfluidsynth-dev fluidsynth timgm6mb-soundfont
  libasound2-dev libjack-jackd2-dev jackd2
  python3 python3-mido midicsv sox
  libpulse-dev pulseaudio pulseaudio-utils
  fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth x11-utils imagemagick xdotool openbox libx11-dev libxfixes-dev
  desktop-file-utils groff-base lintian appstream
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=""
  [[ $(id -u) -ne 0 ]] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  # jackd2 asks about real-time priority; answer for it.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | $sudo_cmd debconf-set-selections
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
