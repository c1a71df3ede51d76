#!/usr/bin/env bash
# Every benchmark judged against its absolute budget, on a quiet machine: builds the optimised
# tree (as scripts/test.sh does), runs each benchmark at its full measuring time and fails on
# any line over a budget, over a growth limit or over a ratio to its reference, and on a
# benchmark that fails. CI does not run this: a busy machine moves absolute times, so CI judges
# only growth and ratios (scripts/test.sh). Arguments are passed to every benchmark.
#
# The budgets assume the machine the suite is meant for, with nothing else running: one x86-64
# core of at least 2.5 GHz free for the program (a second for the peers and the server's
# worker), memory of at least about 10 GB/s for a single thread, and a local disk.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXV_TESTS=OFF -DRXV_WERROR=ON \
  -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
cmake --build build/release -j "$jobs"

model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
read -r load1 _ < /proc/loadavg
echo "== this machine: ${model:-unknown processor}, $(nproc) cores, load average $load1"
echo "== the budgets assume a quiet machine: one free x86-64 core of 2.5 GHz or more, about"
echo "   10 GB/s of memory speed for one thread, a local disk, and no other work running."
if awk -v l="$load1" 'BEGIN { exit !(l > 0.5) }'; then
  echo "== warning: the machine is not quiet (load average $load1); the absolute figures will be high."
fi

build/release/bench/check_budget_lines
over='OVER BUDGET|OVER LIMIT|OVER RATIO|FAILED|ERROR OCCURRED'
failed=()
for b in build/release/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  name=$(basename "$b")
  echo "== $name"
  out="build/release/$name.out"
  if ! "$b" --benchmark_color=false "$@" | tee "$out" || grep -qE "$over" "$out"; then
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "== over a budget, limit or ratio, or failed: ${failed[*]}"
  grep -hE "$over" build/release/bench_*.out || true
  exit 1
fi
echo "== every benchmark within its budgets"
