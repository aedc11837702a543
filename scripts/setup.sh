#!/usr/bin/env bash
# Installs the Debian packages the launcher's builds and tests need, when any is missing.
set -euo pipefail

packages=(cmake make g++ libgtest-dev g++-mingw-w64-i686 binutils-mingw-w64-i686
          g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
          wine wine32:i386 wine64 openjdk-17-jdk-headless clang libclang-rt-14-dev valgrind
          file zip unzip python3 osslsigncode icoutils openssl zlib1g-dev libz-mingw-w64-dev libcap2-bin)

missing=()
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=1
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if [ "${need_i386:-0}" = 1 ]; then $SUDO dpkg --add-architecture i386; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
