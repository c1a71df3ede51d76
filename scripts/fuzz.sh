#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build/fuzz and runs each for a fixed time, two at a time.
# Fails when a target reports a finding (crash, leak, sanitizer report, timeout, memory limit);
# the input that caused it is kept in build/fuzz/findings/.
#   scripts/fuzz.sh [--time SECONDS] [TARGET...]     (default: 30 s each, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=30
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --time) seconds="$2"; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
parallel=${FUZZ_PARALLEL:-2}
root=$PWD
out=$root/build/fuzz

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1" \
  -DCMAKE_CXX_COMPILER=clang++ -DRXV_FUZZ=ON -DRXV_TESTS=OFF -DRXV_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build build/fuzz --target rxv_fuzz -j "$(nproc)"

if [ ${#targets[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do
    t=$(basename "$f" .cpp)
    [ "$t" = fuzz_support ] || targets+=("$t")
  done
fi

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$out/logs" "$out/findings"

run_one() {
  local t=$1 extra=()
  # A server message is 1024 bytes; longer inputs only repeat the cut.
  [ "$t" = fuzz_server_receive ] && extra=(-max_len=1024)
  mkdir -p "$out/corpus/$t"
  local rc=0
  "$out/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$t-" "${extra[@]}" "$out/corpus/$t" "$out/fuzz/seeds/$t" \
    >"$out/logs/$t.log" 2>&1 || rc=$?
  # A sanitizer report that did not end the run is a finding too.
  if [ $rc -eq 0 ] && grep -qE "runtime error:|ERROR: (Address|Leak|UndefinedBehavior)Sanitizer" "$out/logs/$t.log"; then
    rc=1
  fi
  echo $rc >"$out/logs/$t.rc"
  local runs speed
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/logs/$t.log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/logs/$t.log")
  if [ $rc -eq 0 ]; then
    echo "== $t: ${runs:-?} inputs in ${seconds} s (${speed:-?}/s), no finding"
  else
    echo "== $t: FINDING (exit $rc), log $out/logs/$t.log"
  fi
}

for t in "${targets[@]}"; do
  [ -x "$out/fuzz/$t" ] || { echo "no fuzz target $t"; exit 1; }
  rm -f "$out/logs/$t.rc"
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  run_one "$t" &
done
wait

failed=0
for t in "${targets[@]}"; do
  rc=$(cat "$out/logs/$t.rc" 2>/dev/null || echo 1)
  if [ "$rc" != 0 ]; then
    failed=1
    echo "---- $t"
    grep -E -A30 "ERROR:|runtime error:|==[0-9]+==|Test unit written" "$out/logs/$t.log" | head -80 || tail -40 "$out/logs/$t.log"
  fi
done
exit $failed
