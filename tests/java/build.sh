#!/usr/bin/env bash
# Compiles the Java fixtures of the tests: build.sh JDK_HOME SOURCES OUTPUT
set -euo pipefail
jdk=$1 src=$2 out=$3
"$jdk/bin/javac" -d "$out/classes" "$src"/app/*.java
"$jdk/bin/jar" cfe "$out/app.jar" app.Main -C "$out/classes" .
"$jdk/bin/jar" cfM "$out/nomanifest.jar" -C "$out/classes" .
printf 'Manifest-Version: 1.0\nCreated-By: tests\n' > "$out/noattr.mf"
"$jdk/bin/jar" cfm "$out/noattr.jar" "$out/noattr.mf" -C "$out/classes" .
"$jdk/bin/jar" cfe "$out/missingmain.jar" app.Missing -C "$out/classes" .
"$jdk/bin/jar" cfe "$out/thrower.jar" app.Thrower -C "$out/classes" .
# sun.misc belongs to the module jdk.unsupported: the fixture is patched into it.
"$jdk/bin/javac" --patch-module jdk.unsupported="$src/version" -d "$out/version" \
    "$src/version/sun/misc/Version.java"
