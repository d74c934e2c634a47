#!/usr/bin/env bash
# Installs the Debian packages a purpose needs:
#
#   setup.sh          building and running the program (scripts/run)
#   setup.sh test     that and the test tools (scripts/test, scripts/screenshots)
#   setup.sh bench    that and the benchmark library and PostgreSQL server (scripts/bench)
#
# Idempotent: a machine that already has them installs nothing. As root it
# runs apt-get itself, otherwise through sudo; without sudo it names what is
# missing and the command to run as root, and fails.
set -euo pipefail

RUN_PACKAGES=(
  g++ cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev
  libsqlite3-dev libpq-dev
  libcurl4-openssl-dev zlib1g-dev libfreexl-dev libquazip1-qt6-dev libsodium-dev
  fonts-wqy-microhei qt6-translations-l10n
)
# GoogleTest; the private PostgreSQL server the database tests run on as well
# as SQLite; libssl for the tests' own HTTPS server; Xvfb and the openbox
# window manager for the screenshots (title bars and placement as on a desktop);
# poppler's pdftotext reads printed PDF files back; the sqlite3 shell to look
# into a test's book; the CJK fonts of Chinese desktops, under each of which
# a printout's text is read back (Noto is the one the windows prefer).
TEST_PACKAGES=(
  libgtest-dev libgmock-dev postgresql libssl-dev
  xvfb xauth openbox poppler-utils sqlite3
  fonts-noto-cjk fonts-wqy-zenhei fonts-droid-fallback fonts-arphic-uming
)
BENCH_PACKAGES=(libbenchmark-dev postgresql libxcb1-dev)

packages=("${RUN_PACKAGES[@]}")
case "${1:-run}" in
  run) ;;
  test) packages+=("${TEST_PACKAGES[@]}") ;;
  bench) packages+=("${BENCH_PACKAGES[@]}") ;;
  *) echo "usage: $0 [run|test|bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# A fresh machine has empty package lists, so update before installing.
install=(apt-get install -y -qq --no-install-recommends "${missing[@]}")
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  {
    echo "setup.sh: these Debian packages are missing: ${missing[*]}"
    echo "Installing them needs root. Run this as root (su -), then start again:"
    echo "  apt-get update && ${install[*]}"
  } >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
