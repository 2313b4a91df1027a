#!/usr/bin/env bash
# Sets the machine up (when needed), builds the dependencies (cached) and the project.
#   scripts/build.sh [BUILD_DIR] [i686|x86_64]     default: build i686
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
arch=${2:-i686}

bash "$here/scripts/setup-machine.sh"
prefix=$(bash "$here/scripts/build-deps.sh" "$arch" | tail -n 1)

if [ ! -f "$build/build.ninja" ] || ! grep -q "QLN_DEPS_PREFIX:PATH=$prefix\$" "$build/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-$arch-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQLN_DEPS_PREFIX="$prefix" >/dev/null
fi
cmake --build "$build" -- -j"$(nproc)"
