#!/usr/bin/env bash
# Builds the image fuzzer natively (Linux, clang, libFuzzer + AddressSanitizer):
# FreeImage from the same pinned Debian source the programs link, with the same
# plugin set, plus the image checks of common/. Not part of the build or the tests.
#
#   fuzz/build-native.sh [OUT]      (default build-fuzz/)     prints the fuzzer's path
#
# Needs the packages of `scripts/setup-machine.sh fuzz`.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mkdir -p "${1:-$root/build-fuzz}" && cd "${1:-$root/build-fuzz}" && pwd)
deps_script=$root/scripts/build-deps.sh
cache_root=${QLN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qln-deps}
pin=$(grep -o '"freeimage=[^"]*"' "$deps_script" | tr -d '"')
version=${pin#freeimage=}
dsc=$cache_root/downloads/freeimage_${version}.dsc

bash "$root/scripts/setup-machine.sh" fuzz
if [ ! -f "$dsc" ]; then
  # The cross build fetches the sources into the shared download cache.
  bash "$deps_script" >/dev/null
fi

src=$out/freeimage
lib=$out/libfreeimage-asan.a
san=(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1)
if [ ! -f "$lib" ]; then
  rm -rf "$src"
  dpkg-source -x "$dsc" "$src" >/dev/null 2>&1
  # The plugin stubs and the skipped plugins are the cross build's own, taken from its script.
  sed -n "/^  cat >Source\/FreeImage\/PluginStubs.cpp <<'EOF'$/,/^EOF$/p" "$deps_script" |
    sed '1d;$d' >"$src/Source/FreeImage/PluginStubs.cpp"
  skipped=$(sed -n "s/^  skipped='\(.*\)'$/\1/p" "$deps_script")
  [ -s "$src/Source/FreeImage/PluginStubs.cpp" ] && [ -n "$skipped" ] ||
    { echo "build-native: cannot find the plugin set in $deps_script" >&2; exit 1; }
  mkdir -p "$src/_obj"
  (
    cd "$src"
    ls Source/FreeImage/*.c* Source/Metadata/*.cpp Source/FreeImageToolkit/*.cpp |
      grep -Ev "/($skipped)\\.c" |
      xargs -P "${QLN_FUZZ_JOBS:-4}" -I{} sh -c '
        f={}; o=_obj/$(echo "$f" | sed "s|/|_|g").o
        case "$f" in
          *.c) exec clang "$@" -c "$f" -o "$o" ;;
          *) exec clang++ -std=gnu++14 -include stdexcept "$@" -c "$f" -o "$o" ;;
        esac' sh "${san[@]}" -fsanitize=fuzzer-no-link -w -DNDEBUG -DFREEIMAGE_LIB \
        -I. -ISource -ISource/Metadata -ISource/FreeImageToolkit $(pkg-config --cflags libpng)
    ar rcs "$lib.tmp" _obj/*.o && mv "$lib.tmp" "$lib"
  )
fi

clang++ -std=c++17 "${san[@]}" -fsanitize=fuzzer -DFREEIMAGE_LIB \
  -I"$src/Source" -I"$root/common" \
  "$root/fuzz/image_fuzzer.cpp" "$root/common/ImageCheck.cpp" "$lib" \
  $(pkg-config --libs libpng) -ljpeg -lz -o "$out/image_fuzzer"
echo "$out/image_fuzzer"
