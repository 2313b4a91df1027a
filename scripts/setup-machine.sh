#!/usr/bin/env bash
# Installs what building and testing the programs needs on a Debian 12 machine:
# the MinGW-w64 cross toolchain, CMake/Ninja, Wine with its 32-bit part, Xvfb and the
# tools the dependency build uses. Safe to run again: it does nothing when all is there.
set -euo pipefail

packages=(
  mingw-w64 g++-mingw-w64-i686 g++-mingw-w64-x86-64 libz-mingw-w64-dev
  cmake ninja-build make perl patch dpkg-dev pkgconf
  wine wine64 wine32:i386 fonts-wine fonts-liberation
  xvfb xauth xdotool python3 openssl imagemagick googletest unzip curl
)
# `setup-machine.sh fuzz`: also what the native image fuzzer (fuzz/) builds with.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev libpng-dev libjpeg-dev zlib1g-dev)
fi

sudo_cmd=()
if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

need_update=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "setup: enabling the i386 architecture"
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi

# Source packages are how the cross-built dependencies are fetched.
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "setup: enabling Debian source packages"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    "${sudo_cmd[@]}" sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
  else
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/qln-src.list >/dev/null
  fi
  need_update=1
fi

# apt-get source needs the source index even when every package is installed.
if ! ls /var/lib/apt/lists/*_Sources* >/dev/null 2>&1; then need_update=1; fi

if [ ${#missing[@]} -eq 0 ] && [ $need_update -eq 0 ]; then
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
