#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the desktop program need.
# Only what is missing is installed, so a second run costs nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  # Keeps the objects of earlier builds: a second clean build compiles only what changed.
  ccache
  qt6-base-dev libgl-dev
  # The converters' history (history/).
  libsqlite3-dev
  # The trend window's plot (its CMake package needs the OpenGL module's, which Debian packs apart).
  qt6-charts-dev libqt6opengl6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libftdi1-dev
  fonts-liberation fonts-dejavu-core
  qt6-translations-l10n
  # The installation's checks and the Debian package (scripts/package.sh).
  desktop-file-utils appstream dpkg-dev file lintian
  # The manual pages' check (man --warnings, which runs groff).
  man-db groff-base
)
if [ "${1:-}" = "--desktop" ]; then
  packages+=(qt6-qpa-plugins)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
