#!/usr/bin/env bash
# Builds and runs every test: once in a normal build, once under AddressSanitizer
# and UndefinedBehaviorSanitizer; then every fuzz target for a short run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)
. scripts/ccache-env.sh

export QT_QPA_PLATFORM=offscreen
echo "== Build and test ($(date +%T))"
# The benchmarks are built and run by scripts/bench.sh; leaving them out keeps CI short.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTVX_BUILD_BENCH=OFF "${tvx_launcher[@]}" >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

echo "== Build and test under AddressSanitizer and UndefinedBehaviorSanitizer ($(date +%T))"
# The window demos are looked at, not run by the tests: the normal build has them.
# Line tables (-g1) are all a sanitizer's report needs, and they compile faster.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DTVX_SANITIZE=ON \
  -DTVX_BUILD_BENCH=OFF -DTVX_BUILD_DEMOS=OFF "${tvx_launcher[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

echo "== Fuzz targets, 10 seconds each ($(date +%T))"
scripts/fuzz.sh 10
