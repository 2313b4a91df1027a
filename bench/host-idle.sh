#!/usr/bin/env bash
# The host's idle cost: CPU of its process and of the wineserver (from /proc) while it
# shows two toolbars (auto-hide off, pointer away) and nothing happens, against our bare
# window program showing two windows, alternately in one Wine session.
#   bash bench/host-idle.sh     QLN_BENCH_REPS repetitions (default 5) of
#                               QLN_BENCH_SECONDS (default 20) each
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init host-idle
seconds=${QLN_BENCH_SECONDS:-20}
settle=5

launch=$(bench_exe bench_launch)
source "$(dirname "$0")/host-setup.sh"
folder=$WINEPREFIX/drive_c/bench-idle
bench_host_folder "$folder"
server=$(bench_wineserver_pid) || { echo "bench: no wineserver in this session" >&2; exit 1; }

# measure EXE [ARGUMENT]: prints "<process %> <wineserver %> <process switches/s>" over
# $seconds while the program idles.
measure() {
  local exe=$1 name pid out
  name=$(basename "$exe")
  out=$(mktemp)
  wine "$launch" --hold $(( (settle + seconds + 3) * 1000 )) "C:\\bench-idle\\$name" "${2:-}" >"$out" 2>/dev/null &
  local launcher=$!
  local i
  for i in $(seq 200); do [ -s "$out" ] && break; sleep 0.05; done
  sleep "$settle"
  pid=$(bench_unix_pid "C:\\bench-idle\\$name") || { echo "bench: $name is not running" >&2; wait $launcher; rm -f "$out"; return 1; }
  local c0 w0 s0 c1 w1 s1
  c0=$(bench_cpu_ns "$pid") w0=$(bench_cpu_ns "$server") s0=$(bench_switches "$pid")
  sleep "$seconds"
  c1=$(bench_cpu_ns "$pid") w1=$(bench_cpu_ns "$server") s1=$(bench_switches "$pid")
  wait $launcher || true
  rm -f "$out"
  awk -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v s=$((s1 - s0)) -v t="$seconds" \
    'BEGIN { printf "%.3f %.3f %.1f\n", c / (t * 1e7), w / (t * 1e7), s / t }'
}

host_cpu=() host_server=() host_switches=() bare_cpu=() bare_server=() bare_switches=()
for i in $(seq "$bench_reps"); do
  bench_host_store "$folder/profile/standalone.xml"
  read -r hc hs hx < <(measure "$folder/qlnHost.exe")
  read -r bc bs bx < <(measure "$folder/bench_bare_windows.exe" 2)
  echo "bench: run $i: host $hc% (wineserver $hs%, $hx switches/s), bare $bc% (wineserver $bs%, $bx switches/s)" >&2
  host_cpu+=("$hc") host_server+=("$hs") host_switches+=("$hx")
  bare_cpu+=("$bc") bare_server+=("$bs") bare_switches+=("$bx")
done
median() { printf '%s\n' "$@" | bench_median; }
hc=$(median "${host_cpu[@]}") hs=$(median "${host_server[@]}") hx=$(median "${host_switches[@]}")
bc=$(median "${bare_cpu[@]}") bs=$(median "${bare_server[@]}") bx=$(median "${bare_switches[@]}")
echo "idle, median of $bench_reps x ${seconds}s, % of one core:"
echo "  host two toolbars:      process $hc %, wineserver $hs %, $hx switches/s"
echo "  bare two windows:       process $bc %, wineserver $bs %, $bx switches/s"
awk -v a="$hs" -v b="$bs" 'BEGIN { printf "  wineserver above its baseline: %+.3f points\n", a - b }'
bench_ratio "host idle (process + wineserver) / bare windows" "$(awk -v a="$hc" -v b="$hs" 'BEGIN { print a + b }')" \
  "$(awk -v a="$bc" -v b="$bs" 'BEGIN { print a + b }')"
