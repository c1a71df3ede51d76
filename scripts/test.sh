#!/usr/bin/env bash
# Fresh machine to a full test run: install packages, check the formatting, then
#  1. the optimised build (g++, warnings are errors) of the programs and benchmarks, and a short
#     smoke run of each benchmark printing its figures against its budget and judging its growth
#     and its ratios to references timed beside it (absolute budgets: scripts/bench.sh);
#  2. one clang build with AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors,
#     the programs linked by the system's default linker) that holds every test and every fuzz
#     target: all tests run (GUI tests offscreen), and each fuzz target replays its seeds and
#     kept findings and runs a fixed number of inputs from a fixed seed;
#  3. a ThreadSanitizer build of the test programs that start a thread (the run of step 2
#     records which), which run once more.
# Each tree is built once; each phase prints the seconds since the start, and the run ends with
# each phase's wall and CPU time.
# Jobs run beside a phase, at a lower priority, on the cores that phase leaves idle: the
# sanitizer build beside the benchmarks (one core each), half of the fuzz targets beside each
# test phase, whose programs spend much of their time waiting, and the thread-sanitizer tree's
# libraries beside the sanitizer tests. What each checks is the same as run alone. A background
# job's CPU time is counted in the phase in which it ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/format-check.sh
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
# Twice as many tests as cores: several test programs spend most of their time waiting for the
# timeouts of the decoder, central or server they talk to, and the others' work fills those waits.
test_jobs=$((jobs * 2))
export QT_QPA_PLATFORM=offscreen
# Leaks inside system libraries Qt loads (fontconfig, D-Bus) are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
start=$SECONDS
# Each phase's length and the ten slowest test programs of each test phase are printed once
# more when the run ends, also when it fails, so that the cost is seen where it grows.
# Beside its wall time, each phase's CPU time (user and system of every process it waited for):
# on a busy machine the wall time lies, and two quiet cores finish a phase in about half its CPU
# time (or its longest chain, when that is longer).
phase_times=()
phase_name=""
phase_start=$start
# `times` runs in this shell, its result left in `cpu` (in a pipe or a substitution it would
# count a subshell's children).
cpu_file=$(mktemp)
cpu=0
cpu_seconds() {
  times >"$cpu_file"
  cpu=$(awk 'NR == 2 {
    t = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] }
    printf "%d", t }' "$cpu_file")
}
cpu_seconds
phase_cpu_start=$cpu
phase_done() {
  cpu_seconds
  [ -z "$phase_name" ] ||
    phase_times+=("$(printf '%6d s  %7d s CPU  %s' $((SECONDS - phase_start)) $((cpu - phase_cpu_start)) "$phase_name")")
  phase_name=""
  phase_cpu_start=$cpu
}
phase() {
  phase_done
  phase_name=$1
  phase_start=$SECONDS
  echo "== phase: $1 ($((SECONDS - start)) s since the start)"
}
slowest_files=()
summary() {
  phase_done
  rm -f "$cpu_file"
  echo "== phase times (the run: $((SECONDS - start)) s):"
  [ ${#phase_times[@]} -eq 0 ] || printf '%s\n' "${phase_times[@]}"
  local f
  for f in "${slowest_files[@]}"; do
    [ -s "$f" ] && cat "$f"
  done
  return 0
}
# Jobs running beside a phase (process groups), ended with the run when it stops early.
background=()
finish() {
  local pid
  for pid in "${background[@]}"; do kill -- -"$pid" 2>/dev/null || true; done
  summary
}
trap finish EXIT
# Starts a command beside the phases in a process group of its own, at priority $1 ("nice"),
# its output in file $2; its process id is left in `started`.
beside() {
  local priority=$1 log=$2
  shift 2
  setsid nice -n "$priority" "$@" >"$log" 2>&1 &
  started=$!
  background+=("$started")
}
# Waits for a job started `beside` and prints its output; its exit status is the job's.
await() {
  local pid=$1 log=$2 status=0
  wait "$pid" || status=$?
  cat "$log"
  return "$status"
}
# ctest's line of each test program ("  3/118 Test  #42: name ....   Passed   12.34 sec"), the
# ten longest as "seconds name result".
ten_slowest() {
  sed -nE 's/^ *[0-9]+\/[0-9]+ +Test +#[0-9]+: ([^ ]+) \.*(.*[^ ]) +([0-9.]+) sec.*/\3 \1 \2/p' "$1" | tr -d '*:' |
    sort -rn | awk 'NR <= 10 { r = $3; for (i = 4; i <= NF; i++) r = r " " $i; printf "%9.1f s  %s (%s)\n", $1, $2, r }'
}
lld=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
# ctest over a tree (further arguments go to ctest), then once more over the tests that
# failed; the tests that needed the second try are printed, and a second failure fails.
retried_all=()
run_tests() {
  local what=$1 tree=$2
  shift 2
  local status=0 out="$tree/ctest-first-try.out"
  ctest --test-dir "$tree" --output-on-failure -j "$test_jobs" "$@" | tee "$out" || status=$?
  { echo "== the ten slowest test programs of the $what (first try):"; ten_slowest "$out"; } >"$tree/slowest.txt"
  slowest_files+=("$tree/slowest.txt")
  [ "$status" -eq 0 ] && return 0
  local log="$tree/Testing/Temporary/LastTestsFailed.log"
  if [ ! -s "$log" ]; then
    echo "ctest failed ($status) in $tree without a failed test"
    exit "$status"
  fi
  local failed
  failed=$(cut -d: -f2- "$log" | tr '\n' ' ')
  # A sanitizer's report is a fault of the code, not a slow wait: it fails the run at once.
  if grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$out"; then
    echo "== $what: a sanitizer reported at the first try, which a second try does not undo: $failed"
    return 1
  fi
  echo "== $what: failed at the first try, run once more: $failed"
  retried_all+=($failed)
  ctest --test-dir "$tree" --output-on-failure --rerun-failed "$@" || {
    echo "== $what: failed again: $failed"
    return 1
  }
}

# The optimised tree compiles every source on its own, without precompiled headers: it is the
# build that shows a source using a header it does not include, which a unity batch or a
# precompiled header would hide. The sanitizer trees, built once each, compile each library in
# unity batches with precompiled headers (the tests' holding only what each test includes
# anyway). The sanitizer tree builds every program too (clang, warnings as errors, the default
# linker); the thread-sanitizer tree builds no program that no test runs. A compiler cache is
# used when installed.
unity=(-DRXV_UNITY=ON -DRXV_PCH=ON)
# Sources that take a precompiled header are cached too. Paths are hashed relative to the clone,
# so a fresh clone finds what an earlier clone compiled: in any folder for the optimised tree, in
# the same folder for the sanitizer trees (their unity files and precompiled headers are named by
# absolute paths), as CI clones into the same folder each time.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
# On a miss the cache takes the files a source includes from the compiler's own dependency list
# instead of running the preprocessor over the source first: in the sanitizer trees that pass
# went through every precompiled header's contents again for every source (a seventh of a cold
# build's CPU time). What it finds again is the same: a hit still needs every included file
# unchanged.
export CCACHE_DEPEND=${CCACHE_DEPEND:-1}
# The compilers and linkers take their memory from the C library's heap in large huge-page-backed
# steps (where the system gives huge pages on request): a compiler touches hundreds of
# megabytes, and with 4 KB pages a good part of its time went to page faults and address
# translation (clang a seventh less CPU time per test source, lld a fifth per link). Only the
# builds run so: the tests and benchmarks keep the memory a user's programs get.
build=(env "GLIBC_TUNABLES=${GLIBC_TUNABLES:+$GLIBC_TUNABLES:}glibc.malloc.hugetlb=1:glibc.malloc.top_pad=33554432"
  cmake --build)
phase "optimised build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRXV_TESTS=OFF -DRXV_WERROR=ON "${lld[@]}"
"${build[@]}" build/release -j "$jobs"
# The sanitizer tree is configured now and built beside the benchmarks, which run one at a time:
# its compilers take the second core at the lowest priority, the benchmark keeps its own.
# The fuzz targets need clang's libFuzzer; the tests share its libraries, which carry the
# fuzzer's coverage hooks (no-ops outside a fuzz target; the tests' own code goes without them).
# Its programs link with the system's default linker, as a plain build does: a program that
# links only with lld fails here. Its test programs link with lld, told to fail on an archive
# order that GNU ld could not link (tests/CMakeLists.txt); its fuzz targets with lld too.
phase "benchmarks (the sanitizer build beside them)"
CC=clang CXX=clang++ cmake -S . -B build/check -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRXV_FUZZ=ON -DRXV_WERROR=ON \
  -DRXV_BENCH=OFF "${unity[@]}" -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only"
# Everything, and the fuzz targets' seed folders, which only their own target makes.
beside 19 build/check/build.out "${build[@]}" build/check -j "$jobs" --target all rxv_fuzz
check_build=$started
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

phase "sanitizer build"
await "$check_build" build/check/build.out || { echo "the sanitizer build failed"; exit 1; }
# The fuzz targets run beside the test phases, two at a time, below the tests' priority: the
# tests' waits leave cores idle, which the fuzzing fills. Every other target runs beside this
# phase, the rest beside the thread-sanitizer tests (their costs are alike: each runs about 20 s
# of a core). A fuzz target times each input by the wall clock (25 s): the priority is kept high
# enough that it still gets a tenth of a core when a build takes every core. The targets are
# built already, and a test builds a target of this tree: the fuzz runs build nothing.
fuzz_halves=("" "")
i=0
for f in fuzz/fuzz_*.cpp; do
  t=$(basename "$f" .cpp)
  [ "$t" = fuzz_support ] && continue
  fuzz_halves[i % 2]+=" $t"
  i=$((i + 1))
done
# shellcheck disable=SC2086  # the halves are lists of names
beside 10 build/check/fuzz-1.out bash scripts/fuzz.sh --build build/check --built ${fuzz_halves[0]}
fuzz_runs=("$started")
phase "tests (the fuzz targets beside them)"
# A test that fails is run once more before the run counts as failed, as a guard: tests wait
# on events and on clocks they control, not on wall time, so none should need it. Every test
# that did is named, so that none passes on its retry unseen; a fault there every time fails.
# Each program that starts a thread leaves its name in build/check/thread-tests.
rm -rf build/check/thread-tests build/tsan/thread-tests
# The thread-sanitizer tree's libraries do not depend on which programs start a thread: they are
# built beside these tests at the lowest priority, on what the tests' waits leave idle. Its test
# programs are built once this run has named them (below), from a copy of the names made then:
# a folder that changed under a build of that tree would make it configure again and again.
tsan_configure=(env CC=clang CXX=clang++ cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug
  -DRXV_TSAN=ON -DRXV_BENCH=OFF "${unity[@]}" -DRXV_PROGRAMS=OFF -DCMAKE_CXX_FLAGS_DEBUG="-gline-tables-only"
  -DRXV_THREAD_TESTS_FROM="$PWD/build/tsan/thread-tests" "${lld[@]}")
beside 19 build/check/tsan-libraries.out bash -c "$(printf '%q ' "${tsan_configure[@]}") &&
  $(printf '%q ' "${build[@]}" build/tsan -j "$jobs" --target libraries)"
tsan_libraries=$started
RXV_THREAD_TESTS="$PWD/build/check/thread-tests" \
  run_tests "sanitizer tests" build/check --timeout 900

# Only the programs the test run saw start a thread are built here, on the libraries built beside
# that run; a report fails the test. tests/tsan.supp ignores what Qt's own (uninstrumented)
# libraries and the system's do, nothing of ours. A race needs a second thread, and every std::thread and
# QThread that our code or a test's starts (std::async's too) is seen at its start, so these
# are the programs that can meet one:
#  - the desk's, which start its worker thread (its start-up and cycle, the server link,
#    timetable loading and switching);
#  - the locomotive database's, which start its interface thread (programming, test
#    controller, speed measurement);
#  - the track-diagram editor's, whose start-up starts the status line's clock thread;
#  - the platform's, layout's and common's that draw, log or call the GUI layer from another thread,
#    run a clock thread, talk TCP, play sound or wait for a started process;
#  - any whose test peer (the scripted layout server, a serial device) runs on a thread of its
#    own beside the program's code.
# A program none of whose code starts a thread meets only Qt's own threads, which hand their
# results over through the event queue of the thread that asked; it is not run again here.
phase "thread-sanitizer build"
await "$tsan_libraries" build/check/tsan-libraries.out ||
  { echo "the thread-sanitizer libraries failed to build"; exit 1; }
mkdir -p build/tsan/thread-tests
[ ! -d build/check/thread-tests ] || cp -a build/check/thread-tests/. build/tsan/thread-tests/
"${tsan_configure[@]}"
"${build[@]}" build/tsan -j "$jobs" --target thread_tests
phase "thread-sanitizer tests (the other fuzz targets beside them)"
# shellcheck disable=SC2086
beside 10 build/check/fuzz-2.out bash scripts/fuzz.sh --build build/check --built ${fuzz_halves[1]}
fuzz_runs+=("$started")
echo "== the test programs that started a thread: $(ls build/check/thread-tests 2>/dev/null | tr '\n' ' ')"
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
phase "fuzz targets (the rest of their runs)"
fuzz_status=0
await "${fuzz_runs[0]}" build/check/fuzz-1.out || fuzz_status=1
await "${fuzz_runs[1]}" build/check/fuzz-2.out || fuzz_status=1
[ "$fuzz_status" -eq 0 ] || { echo "a fuzz target reported a finding"; exit 1; }
phase "done"
