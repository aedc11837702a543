#!/usr/bin/env bash
# Sets up a fresh Debian machine when needed, builds the launchers and
# starts a small Java application through the Linux launcher, both ways:
# described by a jpif file, and as a jar appended to the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
LAUNCHER_SKIP_SANITIZED=1 bash scripts/build.sh
jdk=/usr/lib/jvm/java-17-openjdk-amd64
work=build/demo
rm -rf "$work" && mkdir -p "$work/classes" "$work/app"

"$jdk/bin/javac" -d "$work/classes" demo/src/demo/Hello.java
"$jdk/bin/jar" cfe "$work/app/hello.jar" demo.Hello -C "$work/classes" .

echo "== 1. A launcher copy named hello, beside hello.jpif and hello.jar"
cp build/posix/launcher "$work/app/hello"
printf '%s\n' "$jdk" -cp '$JARS_PATH$' demo.Hello > "$work/app/hello.jpif"
echo "hello.jpif:"; sed 's/^/    /' "$work/app/hello.jpif"
echo "\$ $work/app/hello one two"
"$work/app/hello" one two

echo
echo "== 2. The same launch with the trace switch on"
_JAVA_LAUNCHER_DEBUG= "$work/app/hello" one two

echo
echo "== 3. An embedded-jar executable: the launcher with hello.jar appended"
# The runtime is found beside the executable: it sits in the bin directory
# of a copy of the JDK made of links.
mkdir -p "$work/jdk/bin"
for entry in "$jdk"/*; do
  [ "$(basename "$entry")" = bin ] || ln -s "$entry" "$work/jdk/"
done
cat build/posix/launcher "$work/app/hello.jar" > "$work/jdk/bin/hello-app"
chmod +x "$work/jdk/bin/hello-app"
echo "\$ $work/jdk/bin/hello-app -Xmx64m three"
"$work/jdk/bin/hello-app" -Xmx64m three

echo
echo "== 4. The Windows launchers were built too (32-bit and 64-bit):"
file build/win32/launcher.exe build/win64/launcher.exe
