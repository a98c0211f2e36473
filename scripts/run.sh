#!/usr/bin/env bash
# Builds and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --desktop
. scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tvx_launcher[@]}" >/dev/null
cmake --build build --target tarvolinex
exec build/bin/tarvolinex "$@"
