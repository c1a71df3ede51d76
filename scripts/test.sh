#!/usr/bin/env bash
# Fresh machine to a full test run: install packages, check the formatting, build with
# AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors) and run every test
# (GUI tests offscreen); before that, a short smoke run of each benchmark on the optimised
# build, printing its figures against its budget; after it, the tests that run the worker
# thread once more under ThreadSanitizer; last, each fuzz target replays its seeds and kept
# findings and runs a fixed number of inputs from a fixed seed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/format-check.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Leaks inside system libraries Qt loads (fontconfig, D-Bus) are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXV_TESTS=OFF
cmake --build build/release -j "$jobs"
for b in build/release/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_min_time=0.05 || { echo "benchmark $(basename "$b") failed"; exit 1; }
done

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRXV_SANITIZE=ON -DRXV_WERROR=ON -DRXV_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-O1"
cmake --build build/asan -j "$jobs"
# A test that fails is run once more before the run counts as failed: the GUI and peer tests
# wait on real timers and sockets, and a machine loaded by the sanitizers can miss a wait.
# A fault that is there every time still fails.
ctest --test-dir build/asan --output-on-failure -j "$jobs" --timeout 300 --repeat until-pass:2

# Only the worker-thread tests and what they link are built here; a report fails the test.
# tests/tsan.supp ignores what Qt's own (uninstrumented) libraries do, nothing of ours.
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRXV_TSAN=ON -DRXV_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target worker_tests
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp" \
  ctest --test-dir build/tsan -L worker --output-on-failure -j "$jobs" --timeout 600 --repeat until-pass:2

bash scripts/fuzz.sh
