#!/usr/bin/env bash
# Builds every variant: the 32-bit Windows launcher (build/win32), the 64-bit
# Windows launcher (build/win64), the Linux launcher with its tests
# (build/posix, which runs both Windows builds under Wine), and the Linux
# launcher and tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (build/posix-sanitized).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win32 -j"$jobs"

cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86_64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/win64 -j"$jobs"

cmake -S . -B build/posix -DCMAKE_BUILD_TYPE=Release -DWIN32_BUILD_DIR="$PWD/build/win32" \
      -DWIN64_BUILD_DIR="$PWD/build/win64" >/dev/null
cmake --build build/posix -j"$jobs"

if [ "${LAUNCHER_SKIP_SANITIZED:-0}" != 1 ]; then
  cmake -S . -B build/posix-sanitized -DCMAKE_BUILD_TYPE=Debug -DLAUNCHER_SANITIZE=ON \
        -DPACK_TEST_BASE="$PWD/build/win32/launcher.exe" >/dev/null
  cmake --build build/posix-sanitized -j"$jobs"
fi
