#!/usr/bin/env bash
# Sets the machine up (when needed), builds everything and runs the whole test suite
# under Wine, in one Xvfb and one wineserver. Extra arguments go to ctest (e.g. -R xmlprops).
#   QLN_BUILD_DIR   build folder (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QLN_BUILD_DIR:-$here/build}

bash "$here/scripts/build.sh" "$build"

source "$here/scripts/wine-env.sh"
root=$build/wine
# Every run starts from the template prefix: no registry or file left by an earlier run.
qln_wine_stop "$root"
rm -rf "$root/prefix" "$root/screenshots"
trap 'qln_wine_stop "$root"' EXIT
qln_wine_session "$root"

ctest --test-dir "$build" --output-on-failure --timeout 600 -j "$(nproc)" "$@"
