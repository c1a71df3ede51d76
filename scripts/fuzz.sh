#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build/fuzz and runs them, two at a time.
#
#   scripts/fuzz.sh [TARGET...]
#       The repeatable run that CI makes: every target first replays its seeds and every input
#       kept in fuzz/regressions/<target>/, then fuzzes from those with a fixed seed for a fixed
#       number of inputs (fuzz/runs.txt). The same commit gives the same result every time.
#   scripts/fuzz.sh --time SECONDS [TARGET...]
#       Open-ended fuzzing: a random start, SECONDS per target, the inputs found kept in
#       build/fuzz/corpus/<target>/ for the next run. The random-sequence tests (the test programs
#       labelled "sequences") run too, SECONDS each, batch after batch from random seeds; a failing
#       batch's log, with the seed and RapidCheck's reproduce line, is kept in build/fuzz/findings/.
#       A TARGET may name a fuzz target or a sequence test program.
#
# Fails when a target reports a finding (crash, leak, sanitizer report, timeout, memory limit);
# the input that caused it is kept in build/fuzz/findings/. FUZZ_PARALLEL sets how many targets
# run at once (2). `--build DIR` takes the targets of a build folder configured with RXV_FUZZ
# already (as scripts/test.sh does, beside the tests) instead of configuring build/fuzz;
# `--built` runs them as they are, without building (scripts/test.sh runs them while the tests
# of that folder run, and one of those builds a target of it).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=""
build=""
built=""
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --built) built=1; shift ;;
    *) targets+=("$1"); shift ;;
  esac
done
parallel=${FUZZ_PARALLEL:-2}
root=$PWD
regressions=$root/fuzz/regressions

# Open-ended runs take the random-sequence tests too, which the tree then builds.
with_tests=OFF
[ -n "$seconds" ] && with_tests=ON
if [ -z "$build" ]; then
  build=build/fuzz
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1" \
    -DRXV_FUZZ=ON -DRXV_TESTS=$with_tests -DRXV_BENCH=OFF "${launcher[@]}" >/dev/null
fi
build_targets=(rxv_fuzz)
[ -n "$seconds" ] && build_targets+=(sequence_tests)
[ -n "$built" ] || cmake --build "$build" --target "${build_targets[@]}" -j "$(nproc)"
case "$build" in /*) out=$build ;; *) out=$root/$build ;; esac

# The random-sequence test programs of the tree (open-ended runs only).
sequence_programs=()
if [ -n "$seconds" ]; then
  while IFS= read -r name; do
    [ -n "$name" ] && sequence_programs+=("$name")
  done < <(ctest --test-dir "$out" -N -L sequences 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: *//p')
fi
sequence_targets=()
if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do
    t=$(basename "$f" .cpp)
    [ "$t" = fuzz_support ] || targets+=("$t")
  done
  sequence_targets=("${sequence_programs[@]}")
else
  named=("${targets[@]}")
  targets=()
  for t in "${named[@]}"; do
    if printf '%s\n' "${sequence_programs[@]}" | grep -qx "$t"; then
      sequence_targets+=("$t")
    else
      targets+=("$t")
    fi
  done
fi

# Inputs per target in the repeatable run: "target count" lines; a target not named gets the
# default. Each count is about 20 s of one core for that target.
declare -A runs=()
default_runs=20000
while read -r t n; do
  case "$t" in ''|'#'*) continue ;; esac
  runs[$t]=$n
done < fuzz/runs.txt

# Fixed addresses too: containers ordered by address would steer the fuzzer otherwise.
fixed_layout=()
setarch -R true 2>/dev/null && fixed_layout=(setarch -R)

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$out/logs" "$out/findings"

# A sanitizer report that did not end the run is a finding too.
finding_in() {
  grep -qE "runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|ERROR: libFuzzer" "$1"
}

run_one() {
  local t=$1 extra=() rc=0 log=$out/logs/$t.log inputs=()
  # A server message is 1024 bytes; longer inputs only repeat the cut.
  [ "$t" = fuzz_server_receive ] && extra=(-max_len=1024)
  local kept=()
  [ -d "$regressions/$t" ] && kept=("$regressions/$t")
  local common=(-timeout=25 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/findings/$t-" "${extra[@]}")
  if [ -n "$seconds" ]; then
    mkdir -p "$out/corpus/$t"
    "$out/fuzz/$t" -max_total_time="$seconds" "${common[@]}" \
      "$out/corpus/$t" "$out/fuzz/seeds/$t" "${kept[@]}" >"$log" 2>&1 || rc=$?
  else
    # Every seed and kept finding once, then a fixed seed and count from a fresh, empty
    # folder for what it finds, so nothing of an earlier run steers this one.
    local scratch=$out/scratch/$t
    rm -rf "$scratch" && mkdir -p "$scratch"
    while IFS= read -r -d '' f; do inputs+=("$f"); done < <(
      find "$out/fuzz/seeds/$t" "${kept[@]}" -type f -print0 2>/dev/null | sort -z)
    export RXV_FUZZ_FOLDER=${TMPDIR:-/tmp}/rxv_fuzz_$t
    [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ] && RXV_FUZZ_FOLDER=/dev/shm/rxv_fuzz_$t
    if [ ${#inputs[@]} -gt 0 ]; then
      "${fixed_layout[@]}" "$out/fuzz/$t" "${common[@]}" "${inputs[@]}" >"$log.replay" 2>&1 || rc=$?
      [ $rc -eq 0 ] && finding_in "$log.replay" && rc=1
    fi
    if [ $rc -eq 0 ]; then
      "${fixed_layout[@]}" "$out/fuzz/$t" -seed=1 -runs="${runs[$t]:-$default_runs}" "${common[@]}" \
        "$scratch" "$out/fuzz/seeds/$t" "${kept[@]}" >"$log" 2>&1 || rc=$?
    else
      cp "$log.replay" "$log"
    fi
    rm -rf "$scratch"
  fi
  [ $rc -eq 0 ] && finding_in "$log" && rc=1
  echo $rc >"$out/logs/$t.rc"
  local n speed
  n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  if [ $rc -eq 0 ] && [ -n "$seconds" ]; then
    echo "== $t: ${n:-?} inputs in $seconds s (${speed:-?}/s), no finding"
  elif [ $rc -eq 0 ]; then
    echo "== $t: ${#inputs[@]} seeds and kept findings replayed, ${n:-?} inputs run (${speed:-?}/s), no finding"
  else
    echo "== $t: FINDING (exit $rc), log $log"
  fi
}

# A random-sequence test program, batch after batch from random seeds until SECONDS are spent.
run_sequences() {
  local t=$1 rc=0 log=$out/logs/$t.log batches=0 exe
  exe=$(find "$out/tests" -type f -perm -u+x -name "$t" | head -n 1)
  [ -n "$exe" ] || { echo "no sequence test program $t"; echo 1 >"$out/logs/$t.rc"; return; }
  local end=$((SECONDS + seconds))
  : >"$log"
  while [ $SECONDS -lt $end ]; do
    local seed=$(( (RANDOM << 15 | RANDOM) + 1 ))
    echo "== seed $seed" >>"$log"
    (cd "$(dirname "$exe")" && RC_PARAMS="seed=$seed max_success=200" "$exe" --gtest_brief=1) >>"$log" 2>&1 || rc=$?
    batches=$((batches + 1))
    if [ $rc -ne 0 ] || finding_in "$log"; then
      [ $rc -eq 0 ] && rc=1
      cp "$log" "$out/findings/$t-seed$seed.log"
      break
    fi
  done
  echo $rc >"$out/logs/$t.rc"
  if [ $rc -eq 0 ]; then
    echo "== $t: $batches batches of 200 sequences in $seconds s, no finding"
  else
    echo "== $t: FINDING at seed $seed, log $out/findings/$t-seed$seed.log"
  fi
}

for t in "${sequence_targets[@]}"; do
  rm -f "$out/logs/$t.rc"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_sequences "$t" &
done
for t in "${targets[@]}"; do
  [ -x "$out/fuzz/$t" ] || { echo "no fuzz target $t"; exit 1; }
  rm -f "$out/logs/$t.rc"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$t" &
done
wait

failed=0
for t in "${sequence_targets[@]}"; do
  rc=$(cat "$out/logs/$t.rc" 2>/dev/null || echo 1)
  if [ "$rc" != 0 ]; then
    failed=1
    echo "---- $t"
    grep -E -B2 -A30 "Falsifiable|Failure|reproduce|runtime error:|==[0-9]+==" "$out/logs/$t.log" | tail -80 ||
      tail -40 "$out/logs/$t.log"
  fi
done
for t in "${targets[@]}"; do
  rc=$(cat "$out/logs/$t.rc" 2>/dev/null || echo 1)
  if [ "$rc" != 0 ]; then
    failed=1
    echo "---- $t"
    grep -E -A30 "ERROR:|runtime error:|==[0-9]+==|Test unit written|Running:" "$out/logs/$t.log" | head -80 ||
      tail -40 "$out/logs/$t.log"
  fi
done
exit $failed
