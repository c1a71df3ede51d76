#!/usr/bin/env bash
# Fresh machine to a full test run: install packages, check the formatting, then
#  1. the optimised build (g++, warnings are errors) of the programs and benchmarks, and a short
#     smoke run of each benchmark printing its figures against its budget;
#  2. one clang build with AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors)
#     that holds every test and every fuzz target: all tests run (GUI tests offscreen), then each
#     fuzz target replays its seeds and kept findings and runs a fixed number of inputs from a
#     fixed seed;
#  3. a ThreadSanitizer build of the test programs that start a thread (the run of step 2
#     records which), which run once more.
# Each tree is built once; each phase prints the seconds since the start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/format-check.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
# Leaks inside system libraries Qt loads (fontconfig, D-Bus) are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
start=$SECONDS
phase() {
  echo "== phase: $1 ($((SECONDS - start)) s since the start)"
}
lld=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)

phase "optimised build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXV_TESTS=OFF -DRXV_WERROR=ON "${lld[@]}"
cmake --build build/release -j "$jobs"
phase "benchmarks"
# Each benchmark prints its figures against their budgets and growth limits. One that fails, or
# prints a line over a budget or limit, is run once more (a busy machine can slow one run) and
# fails the run when it does so again.
build/release/bench/check_budget_lines
over='OVER BUDGET|OVER LIMIT|GROWS TOO FAST|ERROR OCCURRED'
out=build/release/bench-smoke.out
smoke() {
  "$1" --benchmark_min_time=0.05 | tee "$out" && ! grep -qE "$over" "$out"
}
for b in build/release/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  smoke "$b" && continue
  echo "== $(basename "$b") once more"
  smoke "$b" || { echo "benchmark $(basename "$b") failed or is over:"; grep -E "$over" "$out" || true; exit 1; }
done

# The fuzz targets need clang's libFuzzer; the tests share its libraries, which carry the
# fuzzer's coverage hooks (no-ops outside a fuzz target).
phase "sanitizer build"
CC=clang CXX=clang++ cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRXV_FUZZ=ON -DRXV_WERROR=ON \
  -DRXV_BENCH=OFF -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only" "${lld[@]}"
cmake --build build/check -j "$jobs"
phase "tests"
# A test that fails is run once more before the run counts as failed: the GUI and peer tests
# wait on real timers and sockets, and a machine loaded by the sanitizers can miss a wait.
# A fault that is there every time still fails.
# Each program that starts a thread leaves its name in build/check/thread-tests.
rm -rf build/check/thread-tests
RXV_THREAD_TESTS="$PWD/build/check/thread-tests" \
  ctest --test-dir build/check --output-on-failure -j "$jobs" --timeout 900 --repeat until-pass:2
phase "fuzz targets"
bash scripts/fuzz.sh --build build/check

# Only the programs the test run saw start a thread, and what they link, are built here; a
# report fails the test. tests/tsan.supp ignores what Qt's own (uninstrumented) libraries and
# the system's do, nothing of ours.
phase "thread-sanitizer build"
CC=clang CXX=clang++ cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRXV_TSAN=ON -DRXV_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only" -DRXV_THREAD_TESTS_FROM="$PWD/build/check/thread-tests" "${lld[@]}"
cmake --build build/tsan -j "$jobs" --target thread_tests
phase "thread-sanitizer tests"
# A test that fails on a slow wait is run once more, but a race reported on any try fails the
# run: the sanitizer writes its reports into build/tsan/reports, which must stay empty.
rm -rf build/tsan/reports && mkdir -p build/tsan/reports
tsan_status=0
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:log_path=$PWD/build/tsan/reports/report" \
  ctest --test-dir build/tsan -L threads --no-tests=error --output-on-failure -j "$jobs" --timeout 900 \
  --repeat until-pass:2 || tsan_status=$?
if grep -qs "ThreadSanitizer" build/tsan/reports/*; then
  echo "ThreadSanitizer reported (a later try that passed does not count):"
  cat build/tsan/reports/*
  exit 1
fi
[ "$tsan_status" -eq 0 ] || exit "$tsan_status"
phase "done"
