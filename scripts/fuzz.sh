#!/usr/bin/env bash
# Builds the libFuzzer targets of the launcher core (build/fuzz, clang) and
# runs each for FUZZ_SECONDS seconds (default 60), all at once, each on a
# copy of its seed corpus (tests/fuzz/corpus/<target>) in
# build/fuzz/corpus-work. Exits non-zero when any target finds a crash, a
# hang, a sanitizer report or a broken check; the reproducer is kept in
# build/fuzz/findings/<target>/ and the log in build/fuzz/logs/<target>.log.
# A finding, once fixed, goes into the seed corpus as a regression case.
#
# Reproduce one input:  ASAN_OPTIONS=detect_leaks=0 FUZZ_VERBOSE=1 \
#     build/fuzz/tests/fuzz/fuzz_<target> <file>
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
targets=(jpif jvmcfg options jarspath classpath version release argfile envoptions manifest jar signature imports ico pe)
out=build/fuzz

if ! cmake -S . -B "$out" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
       -DLAUNCHER_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null ||
   ! cmake --build "$out" -j"$(nproc)" --target fuzz_targets >"$out/fuzz-build.log" 2>&1; then
  cat "$out/fuzz-build.log" 2>/dev/null
  echo "fuzz: FAILED to build the fuzz targets"
  exit 1
fi

mkdir -p "$out/logs"
# The targets' temporary directories; a crashed run leaves its own here.
export TMPDIR="$PWD/$out/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
pids=()
for t in "${targets[@]}"; do
  work="$out/corpus-work/$t"
  findings="$PWD/$out/findings/$t"
  rm -rf "$work" "$findings"
  mkdir -p "$work" "$findings"
  cp tests/fuzz/corpus/"$t"/* "$work"/
  # Leak reports are off for the readers of the launch's own state (jvm.cfg
  # and the options), which keep what they read for the whole process by
  # design; every other reader frees what it makes.
  leaks=1
  case $t in jvmcfg | options) leaks=0 ;; esac
  ASAN_OPTIONS=detect_leaks=$leaks:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "$out/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -detect_leaks=$leaks \
      -print_final_stats=1 -artifact_prefix="$findings/" "$work" >"$out/logs/$t.log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  wait "${pids[$i]}"
  rc=$?
  log="$out/logs/$t.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(ls "$out/corpus-work/$t" | wc -l)
  reproducers=$(find "$out/findings/$t" -type f | sort)
  if [ "$rc" -eq 0 ] && [ -z "$reproducers" ]; then
    echo "fuzz_$t: ok, ${runs:-?} runs in ${seconds}s (${speed:-?} exec/s), corpus $corpus inputs"
  else
    status=1
    echo "fuzz_$t: FAILED (exit status $rc) after ${runs:-?} runs; log $log"
    grep -E -m 5 "launcher fuzz check failed|^SUMMARY|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error" "$log" | sed 's/^/    /'
    for r in $reproducers; do echo "    reproducer: $r"; done
  fi
done
exit $status
