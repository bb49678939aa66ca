#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Usage: scripts/deps.sh [extra-package...]
set -euo pipefail

packages=(
    cmake g++ make pkg-config ccache
    qt6-base-dev qt6-serialport-dev qt6-qpa-plugins libqt6svg6 libfontconfig-dev
    libpugixml-dev qtkeychain-qt6-dev
    libqt6sql6-sqlite libqt6sql6-psql postgresql postgresql-common
    qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
    dpkg-dev
    clang libclang-rt-14-dev
    fonts-dejavu-core
    xvfb xauth x11-utils
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
