#!/usr/bin/env bash
# Cross-builds the third-party static libraries the programs link against, from
# pinned Debian bookworm source packages, into a cached prefix outside the clone.
#
#   scripts/build-deps.sh [i686|x86_64]        (default i686)
#
# The last line of stdout is the prefix path:  prefix=$(scripts/build-deps.sh | tail -n1)
# Cache root: $QLN_DEPS_CACHE, else ${XDG_CACHE_HOME:-$HOME/.cache}/qln-deps.
# A prefix is only ever renamed into place complete, so a killed run leaves none.
set -euo pipefail
# Braced so bash reads the whole script first: editing or checking out this file
# while a build runs must not change what that build executes.
{

arch=${1:-i686}
case "$arch" in
  i686) ossl_target=mingw ;;
  x86_64) ossl_target=mingw64 ;;
  *) echo "usage: $0 [i686|x86_64]" >&2; exit 2 ;;
esac
host=$arch-w64-mingw32

# The default (security) versions are not all on the archive; these are.
pins=(
  "zlib=1:1.2.13.dfsg-1"
  "openssl=3.0.20-1~deb12u2"
  "curl=7.88.1-10+deb12u15"
  "libpng1.6=1.6.39-2+deb12u5"
  "pixman=0.42.2-1"
  "cairo=1.16.0-7"
  "libjpeg-turbo=1:2.1.5-2"
  "freeimage=3.18.0+ds2-9+deb12u1"
)

cache_root=${QLN_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/qln-deps}
script_path=$(readlink -f "${BASH_SOURCE[0]}")
cmake_dir=$(dirname "$script_path")/../cmake
# The project's own toolchain description names the compilers, so every object of
# a program (C++ dependencies included) shares one thread model.
project_toolchain=$(readlink -f "$cmake_dir/toolchain-$host.cmake")
compilers=$(cmake -DQLN_TOOLCHAIN_FILE="$project_toolchain" -P "$cmake_dir/print-compilers.cmake" 2>&1) ||
  { echo "build-deps: cannot read $project_toolchain: $compilers" >&2; exit 1; }
read -r cc cxx <<<"$compilers"

if ! command -v "$cc" >/dev/null || ! command -v "$cxx" >/dev/null; then
  echo "build-deps: $cc or $cxx not found (run scripts/setup-machine.sh)" >&2
  exit 1
fi
zlib_pkg_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev 2>/dev/null || true)
key=$( { cat "$script_path" "$project_toolchain" "$cmake_dir/mingw-common.cmake"
         printf '%s\n' "${pins[@]}"
         "$cc" --version | head -n1; "$cxx" --version | head -n1; "$cxx" -v 2>&1 | grep '^Thread model'
         echo "libz-mingw-w64-dev $zlib_pkg_version"; } | sha256sum | cut -c1-12)
prefix=$cache_root/$key-$arch
stamp=.qln-deps-complete

if [ -f "$prefix/$stamp" ]; then
  echo "$prefix"
  exit 0
fi

mkdir -p "$cache_root"
log=$cache_root/$key-$arch.log

# One builder per prefix; a second caller waits and then finds it done.
exec 9>"$cache_root/.$key-$arch.lock"
flock 9
if [ -f "$prefix/$stamp" ]; then
  echo "$prefix"
  exit 0
fi

# Work dirs of this key left by killed runs; the lock says none is still in use.
rm -rf "$cache_root/.work-$key-$arch".*
work=$(mktemp -d "$cache_root/.work-$key-$arch.XXXXXX")
# QLN_DEPS_KEEP_WORK=1 keeps the work dir of a failed run for a look.
cleanup() {
  local rc=$?
  if [ $rc -ne 0 ] && [ -n "${QLN_DEPS_KEEP_WORK:-}" ]; then
    echo "build-deps: kept $work" >&2
  else
    rm -rf "$work"
  fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "build-deps: FAILED: $*" >&2
  echo "---- last lines of $log ----" >&2
  tail -n 60 "$log" >&2 || true
  exit 1
}

# Build into a temporary prefix on the same filesystem, so the final rename is atomic.
stage=$work/prefix
src=$work/src
mkdir -p "$stage/lib" "$stage/include" "$src"
cd "$work"
# Keeps the temporary build path out of __FILE__ strings in the libraries.
nopath=-ffile-prefix-map=$work/=
: >"$log"
echo "build-deps: building $arch libraries into $prefix (log: $log)" >&2

jobs=$(nproc)
export PATH PKG_CONFIG_LIBDIR=$stage/lib/pkgconfig PKG_CONFIG_PATH=
unset PKG_CONFIG_SYSROOT_DIR CFLAGS CXXFLAGS LDFLAGS CPPFLAGS

step() { echo "build-deps: $1" >&2; echo "==== $1" >>"$log"; }
run() { "$@" >>"$log" 2>&1 || fail "$*"; }

# --- sources -----------------------------------------------------------------
downloads=$cache_root/downloads
mkdir -p "$downloads"

# Downloads land in a temp dir and move over with the .dsc last, so a .dsc in
# the download cache means its package is complete there.
fetch() {
  local pin=$1 tar_only=${2:-}
  local name=${pin%%=*} version=${pin#*=}
  local upstream=${version#*:}
  local marker
  if [ -n "$tar_only" ]; then
    marker=$(ls "$downloads/${name}_${upstream%-*}".orig.tar.* 2>/dev/null | head -n1 || true)
  else
    marker=$downloads/${name}_${upstream}.dsc
    [ -f "$marker" ] || marker=
  fi
  if [ -z "$marker" ]; then
    local tmp
    tmp=$(mktemp -d "$downloads/.tmp.XXXXXX")
    (cd "$tmp" && apt-get source --download-only -o APT::Sandbox::User=root $tar_only "$pin") \
      >>"$log" 2>&1 || { rm -rf "$tmp"; fail "apt-get source $pin"; }
    find "$tmp" -maxdepth 1 -type f ! -name '*.dsc' -exec mv -f {} "$downloads/" \;
    find "$tmp" -maxdepth 1 -type f -name '*.dsc' -exec mv -f {} "$downloads/" \;
    rm -rf "$tmp"
  fi
}

# Unpacks NAME into $src/NAME and applies its Debian patches except those named.
unpack() {
  local pin=$1; shift
  local name=${pin%%=*} version=${pin#*=}
  local upstream=${version#*:}
  run dpkg-source -x --skip-patches "$downloads/${name}_${upstream}.dsc" "$src/$name"
  local series=$src/$name/debian/patches/series p skip
  [ -f "$series" ] || return 0
  while read -r p _; do
    case "$p" in ''|'#'*) continue ;; esac
    for skip in "$@"; do [ "$p" = "$skip" ] && continue 2; done
    (cd "$src/$name" && patch -p1 --forward --batch <"debian/patches/$p") >>"$log" 2>&1 ||
      fail "patch $name/$p"
  done <"$series"
}

step "fetching sources"
for pin in "${pins[@]}"; do
  case "$pin" in
    pixman=*) fetch "$pin" --tar-only ;;  # its .diff.gz is not on the archive
    *) fetch "$pin" ;;
  esac
done

# --- toolchain ---------------------------------------------------------------
toolchain=$work/toolchain.cmake
cat >"$toolchain" <<EOF
include("$project_toolchain")
set(CMAKE_FIND_ROOT_PATH "$stage" /usr/$host)
set(CMAKE_C_FLAGS_INIT "$nopath")
set(CMAKE_CXX_FLAGS_INIT "$nopath")
EOF

cmake_build() {
  local dir=$1; shift
  run cmake -S "$dir" -B "$dir/_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_INSTALL_LIBDIR="$stage/lib" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  run cmake --build "$dir/_build" -j "$jobs"
  run cmake --install "$dir/_build"
}

# --- zlib: Debian's cross package; copied in so the prefix stands alone --------
step "zlib"
run cp "/usr/$host/lib/libz.a" "$stage/lib/libz.a"
run cp "/usr/$host/include/zlib.h" "/usr/$host/include/zconf.h" "$stage/include/"
# libpng.pc requires zlib, so pkg-config needs to see it.
mkdir -p "$stage/lib/pkgconfig"
cat >"$stage/lib/pkgconfig/zlib.pc" <<EOF
prefix=$stage
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library
Version: $(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$stage/include/zlib.h")
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
zlib_args=(-DZLIB_LIBRARY="$stage/lib/libz.a" -DZLIB_INCLUDE_DIR="$stage/include")

# --- minizip (unzip side only) from zlib's contrib ----------------------------
step "minizip"
unpack "${pins[0]}"
mz=$src/zlib/contrib/minizip
mkdir -p "$work/minizip" "$stage/include/minizip"
for f in unzip ioapi iowin32; do
  run "$cc" -O2 "$nopath" -I"$stage/include" -c "$mz/$f.c" -o "$work/minizip/$f.o"
done
run "$host-ar" rcs "$stage/lib/libminizip.a" "$work/minizip"/*.o
run cp "$mz/unzip.h" "$mz/ioapi.h" "$mz/iowin32.h" "$stage/include/minizip/"

# --- OpenSSL -----------------------------------------------------------------
step "openssl"
unpack "${pins[1]}" pic.patch  # pic.patch breaks the i686 assembly
(
  cd "$src/openssl"
  # OpenSSL compiles its install paths in as defaults (OPENSSLDIR holds cert.pem,
  # ENGINESDIR engines). A build-machine path would read as \root\... on the
  # current drive, where any user may create it; Program Files is admin-only.
  # OpenSSL puts the cross prefix before CC; the prefix also marks the build as cross.
  case "$cc" in "$host-"*) ;; *) fail "OpenSSL needs a C compiler named $host-*, not $cc" ;; esac
  run ./Configure "$ossl_target" --cross-compile-prefix="$host-" --prefix="C:/Program Files/OpenSSL" \
    --libdir=lib no-shared no-tests no-module no-autoload-config CC="${cc#"$host-"}" CXX="${cxx#"$host-"}"
  run make -j"$jobs" build_libs
  mkdir -p "$stage/include/openssl"
  run cp libcrypto.a libssl.a "$stage/lib/"
  run cp include/openssl/*.h "$stage/include/openssl/"
)

# --- curl --------------------------------------------------------------------
step "curl"
unpack "${pins[2]}"
cmake_build "$src/curl" \
  -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF -DCURL_DISABLE_INSTALL_DOCS=ON \
  -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON -DENABLE_UNIX_SOCKETS=OFF \
  -DCURL_USE_OPENSSL=ON -DOPENSSL_ROOT_DIR="$stage" -DOPENSSL_USE_STATIC_LIBS=ON \
  -DCURL_ZLIB=ON "${zlib_args[@]}" \
  -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_NGTCP2=OFF -DUSE_QUICHE=OFF \
  -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF -DCURL_USE_LIBPSL=OFF \
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF \
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none -DCURL_CA_FALLBACK=OFF \
  -DCURL_STATIC_CRT=OFF -DPICKY_COMPILER=OFF
# The Windows root store import (CURLSSLOPT_NATIVE_CA) needs USE_WIN32_CRYPTO.
grep -q '^#define USE_WIN32_CRYPTO' "$src/curl/_build/lib/curl_config.h" ||
  fail "curl was built without USE_WIN32_CRYPTO (no CURLSSLOPT_NATIVE_CA)"

# --- libpng, libjpeg-turbo ---------------------------------------------------
step "libpng"
unpack "${pins[3]}"
cmake_build "$src/libpng1.6" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF "${zlib_args[@]}"

step "libjpeg-turbo"
unpack "${pins[6]}"
cmake_build "$src/libjpeg-turbo" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
  -DWITH_TURBOJPEG=OFF

# --- pixman, cairo -----------------------------------------------------------
step "pixman"
mkdir -p "$src/pixman"
pixman_version=${pins[4]#*=}
run tar -xf "$(ls "$downloads/pixman_${pixman_version%-*}".orig.tar.* | head -n1)" -C "$src/pixman" \
  --strip-components=1
(
  cd "$src/pixman"
  run ./configure --host="$host" --prefix="$stage" --disable-shared --enable-static \
    CC="$cc" CXX="$cxx" --disable-openmp --disable-gtk --disable-libpng CFLAGS="-O2 $nopath"
  run make -j"$jobs" -C pixman
  run make -C pixman install
  run make install-pkgconfigDATA
)

step "cairo"
# These three only touch the autotools inputs and would force aclocal to run.
unpack "${pins[5]}" 01_build_perf_utils.patch 02_am-maintainer-mode.patch 03_export-symbols.patch
(
  cd "$src/cairo"
  cairo_off=()
  for f in xlib xlib-xrender xcb xlib-xcb xcb-shm qt quartz quartz-font quartz-image os2 beos \
           drm gallium gl glesv2 glesv3 cogl directfb vg egl glx wgl script ft fc ps pdf svg \
           test-surfaces tee xml gobject trace interpreter symbol-lookup; do
    cairo_off+=("--enable-$f=no")
  done
  run ./configure --host="$host" --prefix="$stage" --disable-shared --enable-static \
    CC="$cc" CXX="$cxx" --disable-gtk-doc --disable-valgrind --enable-win32=yes --enable-win32-font=yes \
    --enable-png=yes --enable-pthread=no "${cairo_off[@]}" \
    CFLAGS="-O2 -DCAIRO_WIN32_STATIC_BUILD=1 -Wp,-U_FORTIFY_SOURCE $nopath" \
    CPPFLAGS="-I$stage/include" LDFLAGS="-L$stage/lib" LIBS="-lgdi32 -lmsimg32"
  run make -j"$jobs" -C src
  run make -C src install
)

# --- FreeImage ---------------------------------------------------------------
step "freeimage"
unpack "${pins[7]}"
(
  cd "$src/freeimage"
  # Plugins whose codec libraries are not built. Their Init functions still have to
  # register a format: FreeImage numbers formats by registration order.
  skipped='PluginTIFF|PluginG3|PluginEXR|PluginJ2K|PluginJP2|J2KHelper|PluginRAW|PluginWebP|PluginJXR|XTIFF|JPEGTransform'
  cat >Source/FreeImage/PluginStubs.cpp <<'EOF'
// Formats whose codec libraries are left out of this build. They register under
// their usual names (no load/save) so the remaining format ids keep their values.
#include "FreeImage.h"
#include "Utilities.h"
#include "Plugin.h"

#define QLN_STUB_PLUGIN(init, name, text, ext)                                  \
  static const char *DLL_CALLCONV init##Format() { return name; }             \
  static const char *DLL_CALLCONV init##Description() { return text; }        \
  static const char *DLL_CALLCONV init##Extension() { return ext; }           \
  void DLL_CALLCONV init(Plugin *plugin, int) {                               \
    plugin->format_proc = init##Format;                                       \
    plugin->description_proc = init##Description;                             \
    plugin->extension_proc = init##Extension;                                 \
  }

QLN_STUB_PLUGIN(InitTIFF, "TIFF", "Tagged Image File Format (not built)", "tif,tiff")
QLN_STUB_PLUGIN(InitG3, "G3", "Raw fax format CCITT G.3 (not built)", "g3")
QLN_STUB_PLUGIN(InitEXR, "EXR", "ILM OpenEXR (not built)", "exr")
QLN_STUB_PLUGIN(InitJ2K, "J2K", "JPEG-2000 codestream (not built)", "j2k,j2c")
QLN_STUB_PLUGIN(InitJP2, "JP2", "JPEG-2000 File Format (not built)", "jp2")
QLN_STUB_PLUGIN(InitRAW, "RAW", "RAW camera image (not built)", "3fr,arw,bay,bmq,cap,cine,cr2,crw,cs1,dc2,dcr,drf,dsc,dng,erf,fff,ia,iiq,k25,kc2,kdc,mdc,mef,mos,mrw,nef,nrw,orf,pef,ptx,pxn,qtk,raf,raw,rdc,rw2,rwl,rwz,sr2,srf,srw,sti,x3f")
QLN_STUB_PLUGIN(InitWEBP, "WebP", "Google WebP image format (not built)", "webp")
QLN_STUB_PLUGIN(InitJXR, "JPEG-XR", "JPEG XR image format (not built)", "jxr,wdp,hdp")
EOF
  sources=$(ls Source/FreeImage/*.c* Source/Metadata/*.cpp Source/FreeImageToolkit/*.cpp |
            grep -Ev "/($skipped)\\.c")
  mkdir -p _obj
  flags=(-O2 "$nopath" -DNDEBUG -DFREEIMAGE_LIB -DWINVER=0x0601 -fexceptions
         -I. -ISource -ISource/Metadata -ISource/FreeImageToolkit -I"$stage/include")
  export cc cxx
  printf '%s\n' "$sources" |
    xargs -P "$jobs" -I{} sh -c '
      f={}; o=_obj/$(echo "$f" | sed "s|/|_|g").o
      case "$f" in
        *.c) exec "$cc" "$@" -c "$f" -o "$o" ;;
        *) exec "$cxx" -std=gnu++14 -include stdexcept -Wno-ctor-dtor-privacy "$@" -c "$f" -o "$o" ;;
      esac' sh "${flags[@]}" >>"$log" 2>&1 || fail "compiling FreeImage"
  run "$host-ar" rcs "$stage/lib/libfreeimage.a" _obj/*.o
  run cp Source/FreeImage.h "$stage/include/"
)

# --- finish ------------------------------------------------------------------
step "installing"
# Text files (pkg-config, CMake, libtool, *-config) name the temporary prefix.
{ grep -rlI --null -F "$stage" "$stage" || true; } | xargs -0 -r sed -i "s|$stage|$prefix|g"
rm -rf "$stage/share" "$stage"/bin/*.exe
for lib in z minizip crypto ssl curl png16 jpeg pixman-1 cairo freeimage; do
  [ -f "$stage/lib/lib$lib.a" ] || fail "lib$lib.a was not installed"
done
{
  echo "arch=$arch"
  printf '%s\n' "${pins[@]}"
  echo "libz-mingw-w64-dev=$zlib_pkg_version"
  "$cc" --version | head -n1
  "$cxx" -v 2>&1 | grep '^Thread model'
} >"$stage/$stamp"

rm -rf "$prefix"
mv -T "$stage" "$prefix"
echo "build-deps: done" >&2
echo "$prefix"
exit 0
}
