#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 60) on a copy of its seed corpus in
# fuzz/corpus/<target>/. Prints the executions and findings per target and exits 1
# on any finding; the inputs that crashed are kept in build-fuzz/findings/<target>/.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
scripts/deps.sh
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

. scripts/ccache-env.sh
targets=(line model paramfile logfile memfile datacache settings entry)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTVX_FUZZ=ON -DTVX_BUILD_GUI=OFF -DTVX_BUILD_BENCH=OFF "${tvx_launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz-all

work=build-fuzz/run
rm -rf "$work"
findings=0
printf '%-10s %12s %10s %8s\n' target executions exec/s findings
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "build-fuzz/findings/$t"
  cp -r "fuzz/corpus/$t/." "$work/$t/corpus/"
  set +e
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/bin/fuzz-$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="build-fuzz/findings/$t/" "$work/$t/corpus" >"$work/$t.log" 2>&1
  rc=$?
  set -e
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$t.log" | tail -1)
  found=0
  if [ $rc -ne 0 ]; then
    found=1
    findings=$((findings + 1))
  fi
  printf '%-10s %12s %10s %8s\n' "$t" "${runs:-?}" "${rate:-?}" "$found"
  if [ $found -ne 0 ]; then
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$work/$t.log" | head -5 | sed 's/^/    /'
  fi
done
[ $findings -eq 0 ] || { echo "fuzz: $findings target(s) with findings (logs in $work/)"; exit 1; }
echo "fuzz: no findings"
