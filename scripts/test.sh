#!/usr/bin/env bash
# Fresh machine to a full test run: install packages, check the formatting, then
#  1. the optimised build (g++, warnings are errors) of the programs and benchmarks, and a short
#     smoke run of each benchmark printing its figures against its budget and judging its growth
#     and its ratios to references timed beside it (absolute budgets: scripts/bench.sh);
#  2. one clang build with AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors,
#     the system's default linker) that holds every test and every fuzz target: all tests run
#     (GUI tests offscreen), then each fuzz target replays its seeds and kept findings and runs a
#     fixed number of inputs from a fixed seed;
#  3. a ThreadSanitizer build of the test programs that start a thread (the run of step 2
#     records which), which run once more.
# Each tree is built once; each phase prints the seconds since the start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/format-check.sh
jobs=$(nproc)
# Twice as many tests as cores: several test programs spend most of their time waiting for the
# timeouts of the decoder, central or server they talk to, and the others' work fills those waits.
test_jobs=$((jobs * 2))
export QT_QPA_PLATFORM=offscreen
# Leaks inside system libraries Qt loads (fontconfig, D-Bus) are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
start=$SECONDS
phase() {
  echo "== phase: $1 ($((SECONDS - start)) s since the start)"
}
lld=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
# ctest over a tree (further arguments go to ctest), then once more over the tests that
# failed; the tests that needed the second try are printed, and a second failure fails.
retried_all=()
run_tests() {
  local what=$1 tree=$2
  shift 2
  local status=0
  ctest --test-dir "$tree" --output-on-failure -j "$test_jobs" "$@" || status=$?
  [ "$status" -eq 0 ] && return 0
  local log="$tree/Testing/Temporary/LastTestsFailed.log"
  if [ ! -s "$log" ]; then
    echo "ctest failed ($status) in $tree without a failed test"
    exit "$status"
  fi
  local failed
  failed=$(cut -d: -f2- "$log" | tr '\n' ' ')
  echo "== $what: failed at the first try, run once more: $failed"
  retried_all+=($failed)
  ctest --test-dir "$tree" --output-on-failure --rerun-failed "$@" || {
    echo "== $what: failed again: $failed"
    return 1
  }
}

phase "optimised build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXV_TESTS=OFF -DRXV_WERROR=ON "${lld[@]}"
cmake --build build/release -j "$jobs"
phase "benchmarks"
# Each benchmark prints its figures against the budgets it was given. How long a thing takes
# depends on how busy the machine is, so those absolute budgets are printed here, not judged:
# scripts/bench.sh judges them on a quiet machine. What fails the run is what a busy machine
# cannot cause: a figure that grows too fast with its data ("OVER LIMIT"), a figure over a
# reference timed in turns with it in the same process ("OVER RATIO"), and a benchmark that
# fails. One that does is run once more and fails the run when it does so again; every
# benchmark that needed the second run is named at the end of the phase.
build/release/bench/check_budget_lines
judged='OVER LIMIT|OVER RATIO|FAILED|ERROR OCCURRED'
out=build/release/bench-smoke.out
smoke() {
  "$1" --benchmark_min_time=0.05 --benchmark_color=false | tee "$out" && ! grep -qE "$judged" "$out"
}
bench_retried=()
for b in build/release/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  smoke "$b" && continue
  bench_retried+=("$(basename "$b")")
  echo "== $(basename "$b") once more"
  smoke "$b" || { echo "benchmark $(basename "$b") failed or is over:"; grep -E "$judged" "$out" || true; exit 1; }
done
echo "== benchmarks that needed a second run: ${bench_retried[*]:-none}"

# The fuzz targets need clang's libFuzzer; the tests share its libraries, which carry the
# fuzzer's coverage hooks (no-ops outside a fuzz target). This tree links with the system's
# default linker, as a plain build does: a program that links only with lld fails here.
phase "sanitizer build"
CC=clang CXX=clang++ cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRXV_FUZZ=ON -DRXV_WERROR=ON \
  -DRXV_BENCH=OFF -DRXV_PCH=ON -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only"
cmake --build build/check -j "$jobs"
phase "tests"
# A test that fails is run once more before the run counts as failed, as a guard: tests wait
# on events and on clocks they control, not on wall time, so none should need it. Every test
# that did is named, so that none passes on its retry unseen; a fault there every time fails.
# Each program that starts a thread leaves its name in build/check/thread-tests.
rm -rf build/check/thread-tests
RXV_THREAD_TESTS="$PWD/build/check/thread-tests" \
  run_tests "sanitizer tests" build/check --timeout 900
phase "fuzz targets"
bash scripts/fuzz.sh --build build/check

# Only the programs the test run saw start a thread, and what they link, are built here; a
# report fails the test. tests/tsan.supp ignores what Qt's own (uninstrumented) libraries and
# the system's do, nothing of ours.
phase "thread-sanitizer build"
CC=clang CXX=clang++ cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRXV_TSAN=ON -DRXV_BENCH=OFF -DRXV_PCH=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only" -DRXV_THREAD_TESTS_FROM="$PWD/build/check/thread-tests" "${lld[@]}"
cmake --build build/tsan -j "$jobs" --target thread_tests
phase "thread-sanitizer tests"
# A test that fails on a slow wait is run once more, but a race reported on any try fails the
# run: the sanitizer writes its reports into build/tsan/reports, which must stay empty.
rm -rf build/tsan/reports && mkdir -p build/tsan/reports
tsan_status=0
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp:log_path=$PWD/build/tsan/reports/report" \
  run_tests "thread-sanitizer tests" build/tsan -L threads --no-tests=error --timeout 900 || tsan_status=$?
if grep -qs "ThreadSanitizer" build/tsan/reports/*; then
  echo "ThreadSanitizer reported (a later try that passed does not count):"
  cat build/tsan/reports/*
  exit 1
fi
[ "$tsan_status" -eq 0 ] || exit "$tsan_status"
echo "== tests that passed only at their second try: ${retried_all[*]:-none}"
phase "done"
