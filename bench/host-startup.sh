#!/usr/bin/env bash
# The host's start-up: milliseconds from starting qlnHost.exe (portable, the stand-in
# launch bar, a store of two toolbars) until its first toolbar is visible, against our bare
# window program showing its window, alternately under the same warm Wine.
#   bash bench/host-startup.sh          QLN_BENCH_REPS repetitions (default 11)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init host-startup
# Start-up times scatter with the machine's load: more runs than the default.
bench_reps=${QLN_BENCH_REPS:-11}

launch=$(bench_exe bench_launch)
source "$(dirname "$0")/host-setup.sh"
folder=$WINEPREFIX/drive_c/bench-host
bench_host_folder "$folder"

run() { timeout 120 wine "$launch" "$@" | tr -d '\r' | tail -n 1; }

host_ms=() bare_ms=()
for i in $(seq 0 "$bench_reps"); do
  bench_host_store "$folder/profile/standalone.xml"
  h=$(run 'C:\bench-host\qlnHost.exe')
  b=$(run 'C:\bench-host\bench_bare_windows.exe' 1)
  [ -n "$h" ] && [ -n "$b" ] || { echo "bench: a program showed no window" >&2; exit 1; }
  echo "bench: run $i: host $h ms, bare $b ms$([ "$i" -eq 0 ] && echo " (warm-up, not counted)")" >&2
  [ "$i" -eq 0 ] && continue  # the first start of each warms Wine's caches
  host_ms+=("$h") bare_ms+=("$b")
done
host=$(printf '%s\n' "${host_ms[@]}" | bench_median)
bare=$(printf '%s\n' "${bare_ms[@]}" | bench_median)
# The machine's load drifts between runs: each host start is set against the bare start
# right after it, and the median of those ratios comes last.
paired=$(for i in "${!host_ms[@]}"; do awk -v a="${host_ms[$i]}" -v b="${bare_ms[$i]}" 'BEGIN { print a / b }'; done |
         bench_median)
echo "first window, median of $bench_reps: host $host ms, bare window program $bare ms"
bench_ratio "host start-up / bare window program, medians" "$host" "$bare"
echo "host start-up / bare window program, median of paired runs: $(printf '%.2f' "$paired")x"
