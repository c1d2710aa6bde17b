#!/usr/bin/env bash
# Installs every package that building, running and testing lotsentry needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang clang-format libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qtkeychain-qt6-dev libgl-dev
  libcanberra-dev libcanberra-pulse sound-theme-freedesktop libasound2-dev
  libsqlite3-dev nlohmann-json3-dev libmicrohttpd-dev libsystemd-dev systemd
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation fonts-dejavu-core
  libcurl4-openssl-dev
  xvfb xauth imagemagick x11-utils openbox xdotool
  dbus dbus-x11 gnome-keyring libsecret-tools python3-dbusmock python3 curl
  lintian appstream
  vde2 iproute2
  chromium chromium-driver python3-selenium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
