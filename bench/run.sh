#!/usr/bin/env bash
# The benchmark: builds what it needs, then prints its figures as plain
# tables on stdout (about 5 minutes). Run from anywhere:
#
#     bash bench/run.sh
#
# It uses build/posix/launcher, build/win32/launcher.exe and
# build/win64/launcher.exe with the stub VM of each Windows build
# (fixtures/stubjvm/full/jvm.dll), building them when missing,
# and a temporary directory of its own, removed at the end (kept when
# BENCH_KEEP is set). BENCH_RUNS sets the alternated runs of parts 2 and 3
# (default 30 each); BENCH_PART1_SECONDS the time given to part 1 (60);
# BENCH_PARTS which parts run (default 1234567); BENCH_CACHE_RUNS the
# alternated runs of parts 5 and 7 (11); BENCH_KEY_RUNS those of part 6
# (41). Parts 5 and 7 run Groovy and Maven from Debian's packages, which it
# installs when they are missing. BENCH_LAUNCHER names another Linux
# launcher to measure in place of build/posix/launcher (another branch's
# build, say).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"

jdk=/usr/lib/jvm/java-17-openjdk-amd64
for tool in cc i686-w64-mingw32-gcc x86_64-w64-mingw32-gcc wine wineserver wineboot python3; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (bash scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -f "$jdk/include/jni.h" ] || { echo "bench: no JDK at $jdk" >&2; exit 1; }
[ -x /usr/lib/wine/wine64 ] || { echo "bench: /usr/lib/wine/wine64 is missing (bash scripts/setup.sh installs it)" >&2; exit 1; }

if [ ! -x build/posix/launcher ] || [ ! -f build/win32/launcher.exe ] ||
   [ ! -f build/win32/fixtures/stubjvm/full/jvm.dll ] || [ ! -f build/win64/launcher.exe ] ||
   [ ! -f build/win64/fixtures/stubjvm/full/jvm.dll ]; then
  echo "bench: building (scripts/build.sh, without the sanitized build)" >&2
  LAUNCHER_SKIP_SANITIZED=1 bash scripts/build.sh >&2
fi

parts="${BENCH_PARTS:-1234567}"
if [[ "$parts" == *[57]* ]] && { [ ! -f /usr/share/groovy/lib/groovy-2.4.21.jar ] || [ ! -d /usr/share/maven/boot ]; }; then
  echo "bench: installing Groovy and Maven for parts 5 and 7 (apt-get)" >&2
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd=sudo
  $sudo_cmd apt-get update -q >&2 && DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -q groovy maven >&2
fi

tmp="$(mktemp -d /tmp/launcher-bench.XXXXXX)"
cleanup() { [ -n "${BENCH_KEEP:-}" ] || rm -rf "$tmp"; }
trap cleanup EXIT
tools="$tmp/tools"
mkdir -p "$tools"

# Copies of the builds, so that a rebuild during the run changes nothing.
cp "${BENCH_LAUNCHER:-build/posix/launcher}" "$tools/launcher"
cp build/win32/launcher.exe "$tools/launcher.exe"
cp build/win32/fixtures/stubjvm/full/jvm.dll "$tools/stubjvm.dll"
cp build/win64/launcher.exe "$tools/launcher64.exe"
cp build/win64/fixtures/stubjvm/full/jvm.dll "$tools/stubjvm64.dll"

# The bench's own programs.
cc -O2 -o "$tools/measure" bench/measure.c
cc -O2 -o "$tools/crc_archive" bench/crc_archive.c -lz
cc -O2 -shared -fPIC -I"$jdk/include" -I"$jdk/include/linux" -o "$tools/libjvm.so" bench/refusing_jvm.c
cc -O2 -I"$jdk/include" -I"$jdk/include/linux" -o "$tools/direct_jni" bench/direct_jni.c -ldl
i686-w64-mingw32-gcc -O2 -o "$tools/win_floor.exe" bench/win_floor.c
i686-w64-mingw32-gcc -O2 -mwindows -DFLOOR_WITH_LAUNCHER_IMPORTS -o "$tools/win_floor_gui.exe" \
  bench/win_floor.c -ladvapi32
x86_64-w64-mingw32-gcc -O2 -o "$tools/win_floor64.exe" bench/win_floor.c
x86_64-w64-mingw32-gcc -O2 -mwindows -DFLOOR_WITH_LAUNCHER_IMPORTS -o "$tools/win_floor64_gui.exe" \
  bench/win_floor.c -ladvapi32
"$jdk/bin/javac" -d "$tools/classes" bench/Hello.java

python3 bench/bench.py --tools "$tools" --tmp "$tmp" \
  --launcher "$tools/launcher" --win-launcher "$tools/launcher.exe" --stub-vm "$tools/stubjvm.dll" \
  --win64-launcher "$tools/launcher64.exe" --stub-vm64 "$tools/stubjvm64.dll" \
  --runs "${BENCH_RUNS:-30}" --part1-seconds "${BENCH_PART1_SECONDS:-60}" --parts "$parts" \
  --cache-runs "${BENCH_CACHE_RUNS:-11}" --key-runs "${BENCH_KEY_RUNS:-41}"
