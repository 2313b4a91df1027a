#!/usr/bin/env bash
# The host's start-up: milliseconds from starting qlnHost.exe (portable, the stand-in
# launch bar, a store of two toolbars) until its first toolbar is shown and painted,
# against our bare window program showing and painting its window, alternately under the
# same warm Wine. Both are started by the same launcher in the same way (see
# LaunchTimer.cpp): their own folder, the same environment, no console, no output.
#   bash bench/host-startup.sh          QLN_BENCH_REPS repetitions (default 11)
# With QLN_BENCH_BASE_BUILD naming another build folder (e.g. of an earlier commit), that
# build's host starts too, from a folder of its own, after these two in each repetition.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init host-startup
# Start-up times scatter with the machine's load: more runs than the default.
bench_reps=${QLN_BENCH_REPS:-11}

launch=$(bench_exe bench_launch)
source "$(dirname "$0")/host-setup.sh"
folder=$WINEPREFIX/drive_c/bench-host
bench_host_folder "$folder"
base=
if [ -n "${QLN_BENCH_BASE_BUILD:-}" ]; then
  base=$WINEPREFIX/drive_c/bench-host-base
  bench_build=$QLN_BENCH_BASE_BUILD bench_host_folder "$base"
fi

# Prints "<first paint ms> <shown ms>" of one start; the launcher's messages stay apart.
run() { timeout 120 wine "$launch" "$@" 2>>"$bench_root/launch.log" </dev/null | tr -d '\r' | tail -n 1; }

host_ms=() bare_ms=() base_ms=()
for i in $(seq 0 "$bench_reps"); do
  bench_host_store "$folder/profile/standalone.xml"
  read -r h hs < <(run 'C:\bench-host\qlnHost.exe') || true
  read -r b bs < <(run 'C:\bench-host\bench_bare_windows.exe' 1) || true
  [ -n "${h:-}" ] && [ -n "${b:-}" ] || { echo "bench: a program painted no window (see $bench_root/launch.log)" >&2; exit 1; }
  line="host $h ms (shown $hs), bare $b ms (shown $bs)"
  if [ -n "$base" ]; then
    bench_host_store "$base/profile/standalone.xml"
    read -r a as < <(run 'C:\bench-host-base\qlnHost.exe') || true
    [ -n "${a:-}" ] || { echo "bench: the base build's host painted no window" >&2; exit 1; }
    line="$line, base host $a ms (shown $as)"
  fi
  echo "bench: run $i: $line$([ "$i" -eq 0 ] && echo " (warm-up, not counted)")" >&2
  [ "$i" -eq 0 ] && continue  # the first start of each warms Wine's caches
  host_ms+=("$h") bare_ms+=("$b")
  [ -z "$base" ] || base_ms+=("$a")
done
median() { printf '%s\n' "$@" | bench_median; }
# The machine's load drifts between runs: each host start is set against the bare start
# of the same repetition, and the median of those ratios is printed beside the medians'.
paired() {
  local -n top=$1
  for i in "${!top[@]}"; do awk -v a="${top[$i]}" -v b="${bare_ms[$i]}" 'BEGIN { print a / b }'; done | bench_median
}
host=$(median "${host_ms[@]}") bare=$(median "${bare_ms[@]}")
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "first toolbar painted, median of $bench_reps: host $host ms, bare window program $bare ms"
if [ -n "$base" ]; then
  base_host=$(median "${base_ms[@]}")
  echo "base build ($QLN_BENCH_BASE_BUILD): host $base_host ms"
  bench_ratio "base build: host start-up / bare window program, medians" "$base_host" "$bare"
  echo "base build: host start-up / bare window program, median of paired runs: $(printf '%.2f' "$(paired base_ms)")x"
fi
echo "host start-up / bare window program, median of paired runs: $(printf '%.2f' "$(paired host_ms)")x"
bench_ratio "host start-up / bare window program, medians" "$host" "$bare"
