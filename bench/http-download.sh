#!/usr/bin/env bash
# Download throughput of the HTTP reader. The stand-in download server serves one file of
# QLN_HTTP_BENCH_MB (200) MB over loopback, by HTTP and by HTTPS; each round fetches it
# into a file with
#   reader        CHttpReader (bench_http_fetch), under Wine; it receives with a buffer of
#                 its own size (kReceiveBufferBytes in HttpReader.cpp, 512 KiB)
#   windows curl  the curl command-line tool built for Windows from the curl sources the
#                 dependencies come from and linked against the same static libcurl,
#                 OpenSSL and zlib (built into the dependency cache on first use), under
#                 the same Wine, with the tool's own receive buffer (100 KiB): the baseline
#                 as shipped
#   curl same buf the same tool built with the reader's receive buffer: the baseline like
#                 for like
#   native curl   the machine's own curl, for the speed loopback and the server allow
# and prints the median MB/s of each, then the reader's ratios to the Windows curl, like
# for like and as shipped.
#   bash bench/http-download.sh   QLN_BENCH_REPS rounds (5), QLN_HTTP_BENCH_MB megabytes
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

megabytes=${QLN_HTTP_BENCH_MB:-200}
host=i686-w64-mingw32

# The curl tool for Windows; prints its path. Built once per dependency prefix and receive
# buffer: windows_curl [BUFFER_BYTES] (default the tool's own).
windows_curl() {
  local buffer=${1:-} prefix cache out work
  prefix=$(bash "$bench_here/scripts/build-deps.sh" i686 | tail -n 1)
  cache=$(dirname "$prefix")
  out=$cache/curl-tool-$(basename "$prefix")${buffer:+-buffer$buffer}
  if [ -x "$out/curl.exe" ]; then echo "$out/curl.exe"; return 0; fi
  echo "bench: building the curl tool for Windows into $out" >&2
  work=$(mktemp -d "$cache/.curl-tool.XXXXXX")
  if ! build_windows_curl "$prefix" "$work" "$buffer" >"$work.log" 2>&1; then
    echo "bench: building the curl tool failed; see $work.log" >&2
    rm -rf "$work"
    return 1
  fi
  mkdir -p "$out"
  mv "$work/curl.exe" "$out/curl.exe"
  rm -rf "$work" "$work.log"
  echo "$out/curl.exe"
}

build_windows_curl() (
  set -euo pipefail
  local prefix=$1 work=$2 buffer=$3 version src objects
  version=$(sed -n 's/^curl=//p' "$prefix/.qln-deps-complete")
  src=$work/curl
  # The same sources and Debian patches as the library (scripts/build-deps.sh).
  dpkg-source -x --skip-patches "$(dirname "$prefix")/downloads/curl_${version#*:}.dsc" "$src"
  while read -r patch _; do
    case "$patch" in ''|'#'*) continue ;; esac
    patch -d "$src" -p1 --forward --batch <"$src/debian/patches/$patch"
  done <"$src/debian/patches/series"
  if [ -n "$buffer" ]; then
    # The tool hands libcurl a fixed receive buffer size; no option changes it.
    sed -i "s/^#define BUFFER_SIZE (100\*1024)\$/#define BUFFER_SIZE ${buffer}L/" "$src/src/tool_operate.c"
    grep -q "^#define BUFFER_SIZE ${buffer}L\$" "$src/src/tool_operate.c"
  fi
  # The tool's own files and the few library helpers it compiles in, as its makefile lists
  # them; without a generated configuration curl_setup.h takes its Windows defaults.
  objects=$(printf 'include Makefile.inc\nall:\n\t@echo $(CURL_CFILES) $(CURLX_CFILES)\n' | make -s -C "$src/src" -f -)
  mkdir -p "$work/obj"
  printf '%s\n' $objects | xargs -P "$(nproc)" -I{} sh -c \
    'f={}; exec "$0" -O2 -DCURL_STATICLIB -DNDEBUG -I"$1/include" -I"$2/lib" -I"$2/src" -c "$2/src/$f" -o "$3/obj/$(basename "$f" .c).o"' \
    "$host-gcc-posix" "$prefix" "$src" "$work"
  "$host-gcc-posix" -static -o "$work/curl.exe" "$work"/obj/*.o -L"$prefix/lib" \
    -lcurl -lssl -lcrypto -lz -lws2_32 -lcrypt32 -lbcrypt -ladvapi32 -lgdi32 -luser32
)

# Before the Wine session, which moves HOME and with it the dependency cache.
bash "$bench_here/scripts/setup-machine.sh" >&2
curl_exe=$(windows_curl) || exit 1
# The reader's receive buffer, read from its source so the two cannot drift apart.
reader_buffer=$(sed -n 's/^const long kReceiveBufferBytes = \(.*\);$/\1/p' "$bench_here/qlnUtils/qlnupd/HttpReader.cpp")
reader_buffer=$((reader_buffer))
[ "$reader_buffer" -gt 0 ] || { echo "bench: cannot find the reader's receive buffer size" >&2; exit 1; }
curl_same_exe=$(windows_curl "$reader_buffer") || exit 1
bench_init http
# QLN_HTTP_BENCH_FETCH measures another bench_http_fetch.exe, e.g. one built from an older tree.
fetch=${QLN_HTTP_BENCH_FETCH:-$(bench_exe bench_http_fetch)}

state=$(mktemp -d)
server=$bench_here/qlnUtils/qlnupd/standin-download-server/server.py
cleanup() {
  python3 "$server" stop --state "$state" >/dev/null 2>&1 || true
  rm -rf "$state"
  qln_wine_stop "$bench_root"
}
trap cleanup EXIT
mkdir -p "$state/root"
head -c "$((megabytes * 1000 * 1000))" /dev/urandom >"$state/root/payload.bin"
python3 "$server" start --state "$state" >&2
port() { sed -n "s/^$1=//p" "$state/ports.ini"; }
openssl x509 -inform DER -in "$state/ca.der" -out "$state/ca.pem"
win_state=$(winepath -w "$state")
bytes=$(stat -c %s "$state/root/payload.bin")

# Each prints "bytes seconds" of one download.
run_reader() {
  local authority=()
  [ "$1" = https ] && authority=("$win_state\\ca.der")
  wine "$fetch" "$2" "$win_state\\out-reader.bin" "${authority[@]}" 2>/dev/null | tr -d '\r'
}
run_windows_curl() { windows_curl_fetch "$curl_exe" "$@"; }
run_curl_same_buffer() { windows_curl_fetch "$curl_same_exe" "$@"; }
windows_curl_fetch() {
  local exe=$1
  shift
  wine "$exe" -sS --fail --cacert "$win_state\\ca.pem" -o "$win_state\\out-curl.bin" \
    -w '%{size_download} %{time_total}\n' "$2" 2>/dev/null | tr -d '\r'
}
run_native_curl() {
  curl -sS --fail --noproxy '*' --cacert "$state/ca.pem" -o "$state/out-native.bin" \
    -w '%{size_download} %{time_total}\n' "$2"
}

clients=(reader windows_curl curl_same_buffer native_curl)
for scheme in http https; do
  url="$scheme://127.0.0.1:$(port "$scheme")/payload.bin"
  for client in "${clients[@]}"; do : >"$state/$scheme-$client"; done
  for round in $(seq "$bench_reps"); do
    for client in "${clients[@]}"; do
      read -r got seconds < <("run_$client" "$scheme" "$url") || true
      rm -f "$state"/out-*.bin
      if [ "${got:-0}" != "$bytes" ]; then
        echo "bench: $client got ${got:-nothing} of $bytes bytes over $scheme" >&2
        exit 1
      fi
      echo "bench: $scheme round $round $client ${seconds}s" >&2
      awk -v b="$bytes" -v s="$seconds" 'BEGIN { printf "%.1f\n", b / s / 1e6 }' >>"$state/$scheme-$client"
    done
  done
done

declare -A median
for scheme in http https; do
  for client in "${clients[@]}"; do
    median[$scheme-$client]=$(bench_median <"$state/$scheme-$client")
    echo "$scheme $client: ${median[$scheme-$client]} MB/s (median of $bench_reps)"
  done
done
echo "receive buffers: reader and curl same buf $((reader_buffer / 1024)) KiB, windows and native curl 100 KiB"
for scheme in http https; do
  bench_ratio "$scheme reader / windows curl, as shipped" "${median[$scheme-reader]}" "${median[$scheme-windows_curl]}"
  bench_ratio "$scheme reader / windows curl, same buffer" "${median[$scheme-reader]}" "${median[$scheme-curl_same_buffer]}"
done
