#!/usr/bin/env bash
# The settings cleaner's scan of a tree of QLN_BENCH_FILES files (default 200,000, in
# folders of 100, a few of them targets): a bare FindFirstFile walk (the baseline), the
# scan core listing only, and the dialog's scan listing only, alternately under one Wine.
#   bash bench/clear-scan.sh     QLN_BENCH_REPS repetitions (default 5)
# With QLN_BENCH_BASE_BUILD naming another build folder (e.g. of an earlier commit), that
# build's scan core and dialog run too, paired with these in each repetition.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init clear-scan
files=${QLN_BENCH_FILES:-200000}
scan=$(bench_exe bench_clear_scan)
base_scan=
if [ -n "${QLN_BENCH_BASE_BUILD:-}" ]; then
  base_scan=$(bench_exe_in "$QLN_BENCH_BASE_BUILD" bench_clear_scan) || exit 1
fi

tree=$WINEPREFIX/drive_c/bench-tree
echo "bench: making a tree of $files files" >&2
rm -rf "$tree"
python3 - "$tree" "$files" <<'PY'
import os, sys
root, total = sys.argv[1], int(sys.argv[2])
per_folder, per_top = 100, 10
made = 0
top = 0
while made < total:
    for sub in range(per_top):
        if made >= total:
            break
        folder = os.path.join(root, "top%d" % top, "folder%d" % sub)
        os.makedirs(folder)
        count = min(per_folder, total - made)
        for n in range(count):
            # One launch-bar file in every tenth folder; plain files otherwise.
            name = "namespace.fld" if n == 0 and sub == 0 else "file%d.dat" % n
            open(os.path.join(folder, name), "w").close()
        made += count
    top += 1
PY

run() { timeout 900 wine "$1" "$2" 'C:\bench-tree' | tr -d '\r' | tail -n 1; }

bare_ms=() core_ms=() dialog_ms=() base_core_ms=() base_dialog_ms=()
for i in $(seq 0 "$bench_reps"); do
  read -r b bf bd _ < <(run "$scan" bare)
  read -r c cf cd cx < <(run "$scan" core)
  read -r d df dd dx < <(run "$scan" dialog)
  if [ "$bf $bd" != "$cf $cd" ] || [ "$cf $cd $cx" != "$df $dd $dx" ]; then
    echo "bench: the walks disagree: bare $bf/$bd, core $cf/$cd/$cx, dialog $df/$dd/$dx" >&2
    exit 1
  fi
  base=
  if [ -n "$base_scan" ]; then
    read -r bc bcf bcd bcx < <(run "$base_scan" core)
    read -r bdl bdf bdd bdx < <(run "$base_scan" dialog)
    if [ "$bcf $bcd $bcx" != "$cf $cd $cx" ] || [ "$bdf $bdd $bdx" != "$cf $cd $cx" ]; then
      echo "bench: the base build's walks disagree: core $bcf/$bcd/$bcx, dialog $bdf/$bdd/$bdx" >&2
      exit 1
    fi
    base=", base core $bc ms, base dialog $bdl ms"
  fi
  echo "bench: run $i: bare $b ms, core $c ms, dialog $d ms$base ($cf files, $cd folders, $cx found)$([ "$i" -eq 0 ] && echo " (warm-up, not counted)")" >&2
  [ "$i" -eq 0 ] && continue  # the first walk fills the file system caches
  bare_ms+=("$b") core_ms+=("$c") dialog_ms+=("$d")
  [ -z "$base_scan" ] || base_core_ms+=("$bc") base_dialog_ms+=("$bdl")
done
bare=$(printf '%s\n' "${bare_ms[@]}" | bench_median)
core=$(printf '%s\n' "${core_ms[@]}" | bench_median)
dialog=$(printf '%s\n' "${dialog_ms[@]}" | bench_median)
echo "walk of $files files, median of $bench_reps: bare $bare ms, scan core $core ms, dialog $dialog ms"
if [ -n "$base_scan" ]; then
  base_core=$(printf '%s\n' "${base_core_ms[@]}" | bench_median)
  base_dialog=$(printf '%s\n' "${base_dialog_ms[@]}" | bench_median)
  echo "base build ($QLN_BENCH_BASE_BUILD): scan core $base_core ms, dialog $base_dialog ms"
  bench_ratio "base build: dialog scan / scan core" "$base_dialog" "$base_core"
fi
bench_ratio "scan core / bare walk" "$core" "$bare"
bench_ratio "dialog scan / scan core" "$dialog" "$core"
