#!/usr/bin/env bash
# Builds the benchmarks in release mode (in build-bench) and prints one table: every
# figure beside its limit and their ratio, the median and spread of several runs.
# The line cases run tarvolinex-sim at line pace on a pseudo-terminal, so a run
# takes a few minutes. Options go to the benchmark: --runs N (default 3),
# --turns N (turnaround sample, default 2000), --no-line (skip the line cases).
# TVX_BENCH_TREND_S=N shortens the desktop program's trend case (600 s unless set),
# TVX_BENCH_IDLE_S=N its idle case (60 s unless set).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

export QT_QPA_PLATFORM=offscreen
# -O2: GCC 12 at -O3 reports a false -Wrestrict inside std::string, and warnings are errors.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DTVX_BUILD_BENCH=ON >/dev/null
# tarvolinex-bench: the desktop program with the exit hook its start and memory cases need.
if ! log=$(cmake --build build-bench -j "$jobs" --target bench_suite tarvolinex-bench protocol_bench transfer_bench 2>&1); then
  echo "$log" >&2
  exit 1
fi

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo "Tarvolinex benchmark, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs: ${cpu:-unknown CPU}"
echo
exec build-bench/bin/bench_suite "$@"
