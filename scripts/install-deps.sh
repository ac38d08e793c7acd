#!/usr/bin/env bash
# Installs what building, running and testing Faultbook need on Debian 12.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core
  libsqlite3-dev libcurl4-openssl-dev libjpeg-dev zlib1g-dev libcrypt-dev libxcb1-dev
  googletest libgtest-dev libgmock-dev liblz4-dev
  clang libclang-rt-14-dev
  xvfb xauth
  poppler-utils fonts-liberation2
  libsecret-1-dev gnome-keyring dbus-daemon dbus-bin
  python3-aiosmtpd openssl
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
