#!/usr/bin/env bash
# Runs valgrind's memcheck on end-to-end launches of the Linux launcher with
# the machine's real JVM: a jpif launch of app.Main with arguments, an
# embedded-jar launch, and a failing launch (a class that does not exist).
# What belongs to the JVM itself is suppressed (tests/valgrind/jvm.supp); the
# run fails when any remaining error has, as its innermost frame outside the C
# library and valgrind's own preload, a frame of the launcher binary -- in the
# error's stack or in the stack that created its memory (--track-origins).
# Usage: scripts/valgrind.sh [build-dir]   (default build/posix; needs
# <build-dir>/launcher, <build-dir>/java from tests/java/build.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/posix}" && pwd)
launcher=$build/launcher
java=$build/java
jdk=${TEST_JDK_HOME:-/usr/lib/jvm/java-17-openjdk-amd64}
supp=$root/tests/valgrind/jvm.supp
work=$(mktemp -d "${TMPDIR:-/tmp}/valgrind-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Options that let the VM run under valgrind: no JIT, the serial collector,
# plain object pointers.
vmopts=(-Xint -XX:+UseSerialGC -XX:-UseCompressedOops)

# A copy of the JDK made of symlinks, with a launcher copy as bin/$2.
jdkcopy() {
    local dir=$1 name=$2
    mkdir -p "$dir/jdk/bin"
    for entry in "$jdk"/*; do
        [ "$(basename "$entry")" = bin ] || ln -s "$entry" "$dir/jdk/"
    done
    cp "$launcher" "$dir/jdk/bin/$name"
}

failed=0
# run <name> <expected status> <program> [args...]
run() {
    local name=$1 expect=$2; shift 2
    local xml=$work/$name.xml status=0
    local start=$SECONDS
    valgrind --tool=memcheck --smc-check=all-non-file --track-origins=yes --leak-check=no \
        --num-callers=40 --suppressions="$supp" --xml=yes --xml-file="$xml" \
        "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
    if [ "$status" != "$expect" ]; then
        echo "valgrind: $name: status $status, expected $expect" >&2
        sed -n 1,20p "$work/$name.err" >&2
        failed=1
    fi
    # The launcher copy that ran ($1): its frames are the launcher's code.
    if ! python3 - "$xml" "$1" "$name" <<'PY'
import os, sys, xml.etree.ElementTree as ET
path, launcher, name = sys.argv[1:4]
launcher = os.path.realpath(launcher)
# Frames that only carry out what their caller asked for.
helpers = ("/libc.so", "/ld-linux", "vgpreload_", "/libstdc++", "/libgcc_s", "/libm.so")
def culprit(stack):
    for frame in stack.findall("frame"):
        obj = frame.findtext("obj") or ""
        if not any(h in obj for h in helpers):
            return frame
    return None
def show(frame):
    return "%s in %s (%s)" % (frame.findtext("ip"), frame.findtext("fn") or "?", frame.findtext("obj") or "?")
bad = 0
try:
    root = ET.parse(path).getroot()
except Exception as e:
    print("valgrind: %s: no report (%s)" % (name, e), file=sys.stderr)
    sys.exit(1)
if root.find("status[state='FINISHED']") is None:
    print("valgrind: %s: valgrind did not finish its run" % name, file=sys.stderr)
    sys.exit(1)
# Leaks are not errors here: the launcher releases almost nothing by design,
# and neither does the VM.
errors = [e for e in root.findall("error") if not (e.findtext("kind") or "").startswith("Leak_")]
for error in errors:
    for stack in error.findall("stack"):
        frame = culprit(stack)
        if frame is not None and os.path.realpath(frame.findtext("obj") or "") == launcher:
            what = error.findtext("what") or (error.find("xwhat").findtext("text") if error.find("xwhat") is not None else "")
            print("valgrind: %s: launcher error: %s at %s" % (name, what, show(frame)), file=sys.stderr)
            for f in stack.findall("frame")[:12]:
                print("    " + show(f), file=sys.stderr)
            bad += 1
            break
kinds = {}
for error in errors:
    kinds[error.findtext("kind")] = kinds.get(error.findtext("kind"), 0) + 1
print("valgrind: %s: %d error(s) outside the suppressions %s, %d in the launcher"
      % (name, len(errors), sorted(kinds.items()), bad))
sys.exit(1 if bad else 0)
PY
    then failed=1; fi
    echo "valgrind: $name: $((SECONDS - start)) s"
}

# 1. jpif mode: the rows name the JDK, the VM options, the class path and
#    the class; the user's arguments follow.
mkdir -p "$work/jpif"
cp "$launcher" "$work/jpif/tool"
printf '%s\n' "$jdk" "${vmopts[@]}" -cp "$java/app.jar" app.Main row > "$work/jpif/tool.jpif"
run jpif 0 "$work/jpif/tool" a "b c"

# 2. embedded-jar mode: app.jar appended to a launcher copy in a JDK copy;
#    the VM options come through the VM's own JAVA_TOOL_OPTIONS.
jdkcopy "$work/embedded" app
cat "$java/app.jar" >> "$work/embedded/jdk/bin/app"
JAVA_TOOL_OPTIONS="${vmopts[*]}" run embedded 0 "$work/embedded/jdk/bin/app" x

# 3. a failing launch: the class does not exist.
mkdir -p "$work/missing"
cp "$launcher" "$work/missing/tool"
printf '%s\n' "$jdk" "${vmopts[@]}" -cp "$java/classes" app.Missing > "$work/missing/tool.jpif"
run missing 1 "$work/missing/tool"

exit $failed
