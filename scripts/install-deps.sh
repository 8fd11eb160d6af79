#!/usr/bin/env bash
# Installs what Velkora needs to build, run and test on Debian 12, and the packages named as
# arguments. Needs root (or sudo) only when something is missing.
set -euo pipefail

packages=(
    cmake make g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6svg6 libgl-dev
    firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils libxlsxwriter-dev libminizip-dev python3-openpyxl
    xvfb xauth poppler-utils dpkg-dev desktop-file-utils appstream
    fonts-dejavu-core fonts-liberation2 oxygen-icon-theme qt6-translations-l10n xdg-utils
)
# Callers add what only they need (the fuzz run: clang).
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Kuruluyor: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
