#!/usr/bin/env bash
# The skins installer with packages of many skins (each sizes in QLN_BENCH_SKINS, default
# "2000 10000"; a skin is a folder with its ini file and one picture), driven from outside
# as a user drives it (see SkinsWizard.cpp):
# - the longest time the wizard does not answer while its list fills, against the same for
#   a package of ten skins;
# - the time to install every skin, against the zip reader extracting the same package
#   (the floor: the same files written); at the largest size also against the smallest, so
#   time that grows faster than the package shows;
# - with QLN_BENCH_CLOSE=1, the time from a mouse click on Close, 200 ms into the install of
#   one skin of 1,500 files, until the wizard's window is gone, and what the install left.
# With QLN_BENCH_BASE_BUILD naming another build folder (e.g. of an earlier commit), that
# build's installer runs too, after this one's in each repetition, and the ratios of this
# build to it are printed.
#   bash bench/skins-install.sh          QLN_BENCH_REPS repetitions (default 5)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init skins-install
driver=$(bench_exe bench_skins_wizard)
unzipper=$(bench_exe bench_unzip)
sizes=${QLN_BENCH_SKINS:-2000 10000}

work=$WINEPREFIX/drive_c/bench-skins
rm -rf "$work"
mkdir -p "$work/this"
cp "$(bench_exe qlnthemer)" "$work/this/"
builds=(this)
if [ -n "${QLN_BENCH_BASE_BUILD:-}" ]; then
  mkdir -p "$work/base"
  cp "$(bench_exe_in "$QLN_BENCH_BASE_BUILD" qlnthemer)" "$work/base/"
  builds+=(base)
fi
appdata=$(wine cmd /c echo '%APPDATA%' 2>/dev/null | tr -d '\r')
skins=$(winepath -u "$appdata\\Velmor\\Quillon\\skins")

make_package() {  # file skins [files of one skin]
  python3 - "$1" "$2" "${3:-1}" <<'PY'
import sys, zipfile
path, skins, files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for i in range(skins):
        folder = "skin%05d/" % i
        z.writestr(folder + "qlnskin.ini", "[general]\r\nSkinName=Skin %05d\r\n" % i)
        for f in range(files):
            z.writestr(folder + "bg%04d.png" % f, ("picture %d of skin %d " % (f, i)) * 8)
PY
}

echo "bench: making packages of ${sizes// /, } skins" >&2
make_package "$work/small.zip" 10
for n in $sizes; do make_package "$work/skins-$n.zip" "$n"; done

wizard() { timeout 1800 wine "$driver" "$@" 2>>"$bench_root/driver.log" </dev/null | tr -d '\r' | tail -n 1; }
extract() {
  rm -rf "$work/out"
  wine "$unzipper" cunzipper "C:\\bench-skins\\$1" 'C:\bench-skins\out' | tr -d '\r' | tail -n 1 | cut -d' ' -f1
}
# The folders an install made: every skin of the package, nothing else.
check_installed() {
  local made
  made=$(find "$skins/qln" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | wc -l)
  [ "$made" -eq "$1" ] || { echo "bench: $made skin folders after installing $1 skins" >&2; exit 1; }
  rm -rf "$skins"
}

median() { printf '%s\n' "$@" | bench_median; }
declare -A results
rm -rf "$skins"
for i in $(seq 0 "$bench_reps"); do
  for b in "${builds[@]}"; do
    exe="C:\\bench-skins\\$b\\qlnthemer.exe"
    read -r block _ < <(wizard list "$exe" 'C:\bench-skins\small.zip' 10) || true
    [ -n "${block:-}" ] || { echo "bench: the $b installer failed (see $bench_root/driver.log)" >&2; exit 1; }
    line="$b: small list block $block ms"
    results[$b,small]+="$block "
    for n in $sizes; do
      read -r block fill < <(wizard list "$exe" "C:\\bench-skins\\skins-$n.zip" "$n") || true
      read -r install _ < <(wizard install "$exe" "C:\\bench-skins\\skins-$n.zip" "$n") || true
      [ -n "${install:-}" ] || { echo "bench: the $b installer failed (see $bench_root/driver.log)" >&2; exit 1; }
      check_installed "$n"
      results[$b,block,$n]+="$block " results[$b,install,$n]+="$install "
      line="$line; $n skins: list block $block ms (full after $fill ms), install $install ms"
    done
    echo "bench: run $i: $line$([ "$i" -eq 0 ] && echo " (warm-up, not counted)")" >&2
  done
  line=
  for n in $sizes; do
    e=$(extract "skins-$n.zip")
    results[extract,$n]+="$e "
    line="$line $n skins: zip reader $e ms;"
  done
  echo "bench: run $i:$line" >&2
  if [ "$i" -eq 0 ]; then unset results; declare -A results; fi
done
rm -rf "$work/out"

set -- $sizes
first=$1 last=${!#}
for b in "${builds[@]}"; do
  small=$(median ${results[$b,small]})
  echo "$b build, medians of $bench_reps: small list's longest block $small ms"
  for n in $sizes; do
    block=$(median ${results[$b,block,$n]}) install=$(median ${results[$b,install,$n]})
    floor=$(median ${results[extract,$n]})
    echo "$b build, $n skins: list's longest block $block ms, install $install ms, zip reader $floor ms"
    bench_ratio "$b build, $n skins: list's longest block / a ten-skin list's" "$block" "$small"
    bench_ratio "$b build, $n skins: install / zip reader extracting the package" "$install" "$floor"
  done
  if [ "$first" != "$last" ]; then
    bench_ratio "$b build: install of $last skins / of $first (the package grew $((last / first))x)" \
      "$(median ${results[$b,install,$last]})" "$(median ${results[$b,install,$first]})"
  fi
done
if [ "${#builds[@]}" -gt 1 ]; then
  for n in $sizes; do
    bench_ratio "$n skins: list's longest block, this build / base build" \
      "$(median ${results[this,block,$n]})" "$(median ${results[base,block,$n]})"
    bench_ratio "$n skins: install, this build / base build" \
      "$(median ${results[this,install,$n]})" "$(median ${results[base,install,$n]})"
  done
fi

if [ "${QLN_BENCH_CLOSE:-0}" = 1 ]; then
  make_package "$work/large.zip" 1 1500
  for b in "${builds[@]}"; do
    ms=()
    for i in $(seq 1 "$bench_reps"); do
      rm -rf "$skins"
      read -r took < <(wizard close "C:\\bench-skins\\$b\\qlnthemer.exe" 'C:\bench-skins\large.zip' 200) || true
      [ -n "${took:-}" ] || { echo "bench: the $b installer failed (see $bench_root/driver.log)" >&2; exit 1; }
      left=$(find "$skins" -type f 2>/dev/null | wc -l)
      echo "bench: $b: Close answered after $took ms, $left files left" >&2
      ms+=("$took")
    done
    echo "$b build: from a click on Close during an install to the wizard gone, median of $bench_reps: $(median "${ms[@]}") ms"
  done
  rm -rf "$skins"
fi
rm -rf "$work"
