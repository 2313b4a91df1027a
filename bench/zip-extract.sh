#!/usr/bin/env bash
# Extraction of a skin-like package (QLN_BENCH_ZIP_MB megabytes, default 50, in
# QLN_BENCH_ZIP_ENTRIES entries, default 2,000, in 20 folders; half of them text, half
# incompressible): with the zip reader under Wine, with a bare minizip loop under Wine (the
# platform's floor) and with Debian's native unzip, alternately in one run. Prints the three
# ratios and which share of the cost over native is the platform's and which the reader's.
#   bash bench/zip-extract.sh     QLN_BENCH_REPS repetitions (default 5)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init zip-extract
megabytes=${QLN_BENCH_ZIP_MB:-50}
entries=${QLN_BENCH_ZIP_ENTRIES:-2000}
unzipper=$(bench_exe bench_unzip)

work=$WINEPREFIX/drive_c/bench-zip
rm -rf "$work"
mkdir -p "$work"
echo "bench: making a package of $entries entries, $megabytes MB" >&2
python3 - "$work/package.zip" "$megabytes" "$entries" <<'PY'
import random, sys, zipfile
path, megabytes, entries = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
size = megabytes * 1024 * 1024 // entries
rng = random.Random(15)
words = [b"skin", b"toolbar", b"colour", b"margin", b"button", b"<state/>", b"=", b"\r\n", b"0x", b"ff"]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(entries):
        folder = "skins/skin%02d/" % (i % 20)
        if i % 2:
            data = rng.randbytes(size)  # like the pictures of a skin
            name = folder + "image%04d.png" % i
        else:
            data = b" ".join(rng.choice(words) for _ in range(size // 4))[:size]
            name = folder + "part%04d.xml" % i
        z.writestr(name, data)
PY

wine_extract() {
  rm -rf "$work/out-$1"
  wine "$unzipper" "$1" 'C:\bench-zip\package.zip' "C:\\bench-zip\\out-$1" | tr -d '\r' | tail -n 1
}
native_extract() {
  rm -rf "$work/out-native"
  local start end
  start=$(date +%s%N)
  unzip -q -o "$work/package.zip" -d "$work/out-native"
  end=$(date +%s%N)
  echo "$(( (end - start) / 1000 ))" | awk '{ printf "%.1f\n", $1 / 1000 }'
}

cunz_ms=() bare_ms=() native_ms=()
for i in $(seq 0 "$bench_reps"); do
  read -r c cf < <(wine_extract cunzipper)
  read -r b bf < <(wine_extract bare)
  n=$(native_extract)
  nf=$(find "$work/out-native" -type f | wc -l)
  if [ "$cf" != "$bf" ] || [ "$bf" != "$nf" ]; then
    echo "bench: the extractions disagree: zip reader $cf, bare $bf, native $nf files" >&2
    exit 1
  fi
  if [ "$i" -eq 0 ]; then
    echo "bench: warm-up: zip reader $c ms, bare loop $b ms, native $n ms ($cf files), not counted" >&2
    continue
  fi
  echo "bench: run $i: zip reader $c ms, bare loop $b ms, native $n ms ($cf files)" >&2
  cunz_ms+=("$c") bare_ms+=("$b") native_ms+=("$n")
done
diff -r "$work/out-cunzipper" "$work/out-native" >/dev/null || { echo "bench: the zip reader wrote other files than unzip" >&2; exit 1; }
rm -rf "$work"
cunz=$(printf '%s\n' "${cunz_ms[@]}" | bench_median)
bare=$(printf '%s\n' "${bare_ms[@]}" | bench_median)
native=$(printf '%s\n' "${native_ms[@]}" | bench_median)
echo "extraction of $entries entries, $megabytes MB, median of $bench_reps: zip reader $cunz ms, bare minizip loop $bare ms, native unzip $native ms"
echo "goals: zip reader time / bare loop time at most 1.10; native time / zip reader time at least 0.70"
# The bare loop does the same writes as the reader with nothing of its own: what it takes
# over native unzip is the platform's (Wine's file calls), what the reader takes over it
# is the reader's own.
awk -v c="$cunz" -v b="$bare" -v n="$native" -v files="$entries" 'BEGIN {
  printf "the platform'"'"'s cost (bare loop - native): %.1f ms, %.3f ms a file\n", b - n, (b - n) / files
  printf "the reader'"'"'s own cost (zip reader - bare loop): %.1f ms%s\n", c - b,
    c < b ? " (below 0: the reader is faster than the bare loop)" : "" }'
bench_ratio "native unzip time / bare minizip loop time (the platform's floor)" "$native" "$bare"
bench_ratio "zip reader time / bare minizip loop time" "$cunz" "$bare"
bench_ratio "native unzip time / zip reader time" "$native" "$cunz"
