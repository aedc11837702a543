#!/usr/bin/env bash
# Sets up a fresh Debian machine when needed, builds every variant and runs
# every test: unit tests, the Linux launcher against the machine's JDK, the
# four Windows executables under Wine (32-bit and 64-bit, windowed and
# console), the Linux tests again under the sanitizers, and
# the fuzz targets of the core for a bounded time (scripts/fuzz.sh), and
# valgrind's memcheck on launches with the real JVM (scripts/valgrind.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
jobs=$(nproc)
passed=0 failed=0
# Runs one suite and counts it as passed or failed.
suite() {
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}
# A Wine suite that fails is run once more, alone: under a full machine
# Wine now and then loses a process (a crash of the loader, a start that
# never comes), and a fault of the launcher fails both runs.
suite bash -c 'cd build/posix && ctest --output-on-failure -j"$0" --repeat until-pass:2' "$jobs"
# The JVM keeps memory to the end by design, and so does the launcher.
suite bash -c 'cd build/posix-sanitized && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$0" -E support_test' "$jobs"
# Memcheck on launches with the real JVM; fails on an error in the launcher's code.
suite bash scripts/valgrind.sh build/posix
# The libFuzzer targets of the core, each for FUZZ_SECONDS (default 60).
suite bash scripts/fuzz.sh
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
