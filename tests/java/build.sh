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
# The class-data cache's application, as classes: the tests make its jars.
"$jdk/bin/javac" --release 11 -d "$out/cache-classes" "$src"/cache/cache/*.java "$src"/cache/dep/*.java
# Tools the tests run with the JDK: reading a jar's Main-Class.
"$jdk/bin/javac" -d "$out/tools" "$src"/tools/*.java
# sun.misc belongs to the module jdk.unsupported: the fixture is patched into it.
"$jdk/bin/javac" --patch-module jdk.unsupported="$src/version" -d "$out/version" \
    "$src/version/sun/misc/Version.java"
# The probe of the Java 9+ command line, alone and in jars whose manifests
# open java.lang to it.
"$jdk/bin/javac" -d "$out/probe-classes" "$src"/probe/probe/Probe.java
"$jdk/bin/jar" cfe "$out/probe.jar" probe.Probe -C "$out/probe-classes" .
printf 'Add-Opens: java.base/java.lang java.base/java.util\n' > "$out/probe-opens.mf"
"$jdk/bin/jar" cfme "$out/probe-opens.jar" "$out/probe-opens.mf" probe.Probe -C "$out/probe-classes" .
# The module hello: exploded (its descriptor records no main class) and as a
# modular jar that records hello.Main.
"$jdk/bin/javac" -d "$out/mods-exploded/hello" "$src"/modules/hello/module-info.java "$src"/modules/hello/hello/Main.java
mkdir -p "$out/mods"
"$jdk/bin/jar" --create --file "$out/mods/hello.jar" --main-class hello.Main -C "$out/mods-exploded/hello" .
# The module facts, which shows the properties of its run, as a modular jar
# that records facts.Main, alone on its module path.
"$jdk/bin/javac" -d "$out/facts-exploded/facts" "$src"/modules/facts/module-info.java "$src"/modules/facts/facts/Main.java
mkdir -p "$out/facts-mods"
"$jdk/bin/jar" --create --file "$out/facts-mods/facts.jar" --main-class facts.Main -C "$out/facts-exploded/facts" .
# Launches compared with java's: the depth main's stack allows, the main
# methods Java 25 launches (plain Java classes; only Java 25 runs them), an
# uncaught-exception handler.
"$jdk/bin/javac" -d "$out/samejava" "$src"/samejava/samejava/*.java
# What the java launcher makes of JDK_JAVA_OPTIONS, for the tests that
# compare the launcher's reading with java's.
"$jdk/bin/javac" -d "$out/probe" "$src"/probe/*.java
# Jars for the jar reader: attributes of Java 9 and later, with values far
# longer than a manifest line (the jar tool breaks them into continuation
# lines), deflated and stored.
long_opens=""
for p in java.lang java.lang.invoke java.lang.reflect java.util java.util.concurrent java.io java.nio \
         java.net java.text java.time sun.nio.ch sun.security.util jdk.internal.misc jdk.internal.ref; do
  long_opens="$long_opens java.base/$p=ALL-UNNAMED"
done
{
  echo "Main-Class: app.Main"
  echo "Add-Opens:$long_opens"
  echo "Add-Exports: java.base/sun.nio.ch java.base/jdk.internal.misc java.desktop/sun.awt java.management/sun.management"
  echo "Enable-Native-Access: ALL-UNNAMED"
  echo "Launcher-Agent-Class: app.Main"
  echo "Implementation-Title: Caf$(printf '\xc3\xa9') cr$(printf '\xc3\xa8')me br$(printf '\xc3\xbb')l$(printf '\xc3\xa9')e $(printf '\xe2\x80\x94') a title of many multi-byte characters, long enough to be continued"
} > "$out/modern.mf"
"$jdk/bin/jar" --create --file "$out/modern.jar" --manifest "$out/modern.mf" -C "$out/classes" .
"$jdk/bin/jar" --create --no-compress --file "$out/modern-stored.jar" --manifest "$out/modern.mf" -C "$out/classes" .
# A ZIP64 jar, which the launcher does not read: zip writes its end records
# with the ZIP64 marks.
mkdir -p "$out/zip64/META-INF"
cp "$out/modern.mf" "$out/zip64/META-INF/MANIFEST.MF"
(cd "$out/zip64" && zip -q -X -fz ../zip64.jar META-INF/MANIFEST.MF)
# Jars asking for native access: as the runtimes know it, and with a value
# the launcher refuses.
printf 'Enable-Native-Access: ALL-UNNAMED\n' > "$out/native.mf"
"$jdk/bin/jar" cfme "$out/probe-native.jar" "$out/native.mf" probe.Probe -C "$out/probe-classes" .
printf 'Enable-Native-Access: hello\n' > "$out/native-bad.mf"
"$jdk/bin/jar" cfme "$out/probe-native-bad.jar" "$out/native-bad.mf" probe.Probe -C "$out/probe-classes" .
# A jar whose manifest is longer than the 1 MiB the launcher reads: it asks
# to open java.lang, and a long attribute of its own makes it 1.1 MiB.
{
  echo "Add-Opens: java.base/java.lang"
  printf 'X-Padding: '
  head -c 1150000 /dev/zero | tr '\0' 'x' | fold -w 70 | sed '2,$s/^/ /'
  echo
} > "$out/probe-longmanifest.mf"
"$jdk/bin/jar" cfme "$out/probe-longmanifest.jar" "$out/probe-longmanifest.mf" probe.Probe -C "$out/probe-classes" .
