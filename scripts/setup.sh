#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: a machine that already has them installs nothing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev
  libsqlite3-dev sqlite3 libpq-dev postgresql
  libcurl4-openssl-dev libssl-dev zlib1g-dev libfreexl-dev libsodium-dev
  fonts-wqy-microhei qt6-translations-l10n xvfb xauth
  poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
# A fresh machine has empty package lists, so update before installing.
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
