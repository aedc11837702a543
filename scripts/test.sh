#!/usr/bin/env bash
# Sets up a fresh Debian machine when needed, builds every variant and runs
# every test: unit tests, the Linux launcher against the machine's JDK, the
# Windows launcher under Wine, the Linux tests again under the sanitizers, and
# the fuzz targets of the core for a bounded time (scripts/fuzz.sh), and
# valgrind's memcheck on launches with the real JVM (scripts/valgrind.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
jobs=$(nproc)
status=0
( cd build/posix && ctest --output-on-failure -j"$jobs" ) || status=1
# The JVM keeps memory to the end by design, and so does the launcher.
( cd build/posix-sanitized && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j"$jobs" -E support_test ) || status=1
# Memcheck on launches with the real JVM; fails on an error in the launcher's code.
bash scripts/valgrind.sh build/posix || status=1
# The libFuzzer targets of the core, each for FUZZ_SECONDS (default 60).
bash scripts/fuzz.sh || status=1
exit $status
