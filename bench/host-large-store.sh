#!/usr/bin/env bash
# The host on large stores against a store of what it shows at most (16 toolbars, no side
# records), measured in the same session: 2,000 toolbars, and one toolbar among them with
# 20,000 side records. Printed for each: the first toolbar shown, how long after it the
# host first answers a message, and its exit after "QLNHOST_EXIT". A store shows at most 16
# toolbars and reads at most 64 side records of one, so the ratios stay near 1; the exit
# writes the larger file, which adds time in proportion to its size only.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init host-large-store
exe=$(bench_exe bench_large_store)
source "$(dirname "$0")/host-setup.sh"
folder=$WINEPREFIX/drive_c/bench-large-store
bench_host_folder "$folder"
wine "$exe" 'C:\bench-large-store' "$bench_reps" 16:0 2000:0 16:20000 | tr -d '\r' >"$bench_root/figures"
read -r _ _ shown answers exits < <(sed -n 1p "$bench_root/figures")
echo "16 toolbars: first shown ${shown} ms, answers ${answers} ms after it, exit ${exits} ms" >&2
while read -r toolbars sides s a e; do
  [ "$toolbars" = 16 ] && [ "$sides" = 0 ] && continue
  echo "$toolbars toolbars, $sides side records: first shown $s ms, answers $a ms after it, exit $e ms" >&2
  bench_ratio "$toolbars toolbars, $sides side records vs 16 toolbars: answers after the first toolbar" "$a" "$answers"
  bench_ratio "$toolbars toolbars, $sides side records vs 16 toolbars: exit" "$e" "$exits"
done <"$bench_root/figures"
