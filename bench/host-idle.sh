#!/usr/bin/env bash
# The host's idle cost: CPU of its process and of the wineserver (from /proc) while it
# shows two toolbars (auto-hide off, pointer away) and nothing happens, against our bare
# window program showing two windows, alternately in one Wine session. Then its reaction:
# the milliseconds until both toolbars leave the topmost band when another program shows
# a window covering the monitor without activation, as Wine is (no window events) and
# with the program raising the show event as Windows does for every window it shows.
#   bash bench/host-idle.sh     QLN_BENCH_REPS repetitions (default 5) of
#                               QLN_BENCH_SECONDS (default 60) each, then
#                               QLN_BENCH_ROUNDS (default 20) full-screen windows each way
# The kernel counts CPU time in clock ticks (10 ms): over a sample of S seconds one tick
# is 1/S points of a core, printed as the resolution. The goals are a tenth of a point and
# less, so the sample is a minute by default.
# With QLN_BENCH_BASE_BUILD naming another build folder (e.g. of an earlier commit), that
# build's host idles too, paired with this one in each repetition.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init host-idle
seconds=${QLN_BENCH_SECONDS:-60}
settle=5

launch=$(bench_exe bench_launch)
reaction=$(bench_exe bench_full_screen_reaction)
rounds=${QLN_BENCH_ROUNDS:-20}
source "$(dirname "$0")/host-setup.sh"
folder=$WINEPREFIX/drive_c/bench-idle
bench_host_folder "$folder"
base=${QLN_BENCH_BASE_BUILD:-}
if [ -n "$base" ]; then
  bench_host_folder "$WINEPREFIX/drive_c/bench-idle-base" "$base"
fi
server=$(bench_wineserver_pid) || { echo "bench: no wineserver in this session" >&2; exit 1; }

# measure FOLDER EXE [ARGUMENT]: prints "<process %> <wineserver %> <process switches/s>"
# over $seconds while the program C:\FOLDER\EXE idles.
measure() {
  local exe="C:\\$1\\$2" pid out
  out=$(mktemp)
  wine "$launch" --hold $(( (settle + seconds + 3) * 1000 )) "$exe" "${3:-}" >"$out" 2>/dev/null &
  local launcher=$!
  local i
  for i in $(seq 200); do [ -s "$out" ] && break; sleep 0.05; done
  sleep "$settle"
  pid=$(bench_unix_pid "$exe") || { echo "bench: $exe is not running" >&2; wait $launcher; rm -f "$out"; return 1; }
  local c0 w0 s0 c1 w1 s1
  c0=$(bench_cpu_ns "$pid") w0=$(bench_cpu_ns "$server") s0=$(bench_switches "$pid")
  sleep "$seconds"
  c1=$(bench_cpu_ns "$pid") w1=$(bench_cpu_ns "$server") s1=$(bench_switches "$pid")
  wait $launcher || true
  rm -f "$out"
  awk -v c=$((c1 - c0)) -v w=$((w1 - w0)) -v s=$((s1 - s0)) -v t="$seconds" \
    'BEGIN { printf "%.3f %.3f %.1f\n", c / (t * 1e7), w / (t * 1e7), s / t }'
}

# react FOLDER [--event]: the reaction times of the host in C:\FOLDER, one a line.
react() {
  bench_host_store "$WINEPREFIX/drive_c/$1/profile/standalone.xml"
  wine "C:\\$1\\qlnHost.exe" >/dev/null 2>&1 </dev/null &
  local host=$!
  wine "$reaction" "$rounds" ${2:-} 2>/dev/null </dev/null | tr -d '\r' || echo "bench: a round failed" >&2
  wait $host || true
}
reaction_line() {
  printf '%s\n' "$@" | bench_median
}

host_cpu=() host_server=() host_switches=() bare_cpu=() bare_server=() bare_switches=()
base_cpu=() base_server=() base_switches=()
for i in $(seq "$bench_reps"); do
  bench_host_store "$folder/profile/standalone.xml"
  read -r hc hs hx < <(measure bench-idle qlnHost.exe)
  read -r bc bs bx < <(measure bench-idle bench_bare_windows.exe 2)
  line="host $hc% (wineserver $hs%, $hx switches/s), bare $bc% (wineserver $bs%, $bx switches/s)"
  if [ -n "$base" ]; then
    bench_host_store "$WINEPREFIX/drive_c/bench-idle-base/profile/standalone.xml"
    read -r ac as ax < <(measure bench-idle-base qlnHost.exe)
    line="$line, base host $ac% (wineserver $as%, $ax switches/s)"
    base_cpu+=("$ac") base_server+=("$as") base_switches+=("$ax")
  fi
  echo "bench: run $i: $line" >&2
  host_cpu+=("$hc") host_server+=("$hs") host_switches+=("$hx")
  bare_cpu+=("$bc") bare_server+=("$bs") bare_switches+=("$bx")
done
median() { printf '%s\n' "$@" | bench_median; }
hc=$(median "${host_cpu[@]}") hs=$(median "${host_server[@]}") hx=$(median "${host_switches[@]}")
bc=$(median "${bare_cpu[@]}") bs=$(median "${bare_server[@]}") bx=$(median "${bare_switches[@]}")
echo "idle, median of $bench_reps x ${seconds}s, % of one core (resolution $(awk -v t="$seconds" -v hz="$(getconf CLK_TCK)" \
  'BEGIN { printf "%.3f", 100 / (t * hz) }') points, one clock tick):"
echo "  host two toolbars:      process $hc %, wineserver $hs %, $hx switches/s"
if [ -n "$base" ]; then
  ac=$(median "${base_cpu[@]}") as=$(median "${base_server[@]}") ax=$(median "${base_switches[@]}")
  echo "  base host ($base): process $ac %, wineserver $as %, $ax switches/s"
fi
echo "  bare two windows:       process $bc %, wineserver $bs %, $bx switches/s"
awk -v a="$hs" -v b="$bs" 'BEGIN { printf "  wineserver above its baseline: %+.3f points\n", a - b }'
if [ -n "$base" ]; then
  awk -v a="$as" -v b="$bs" 'BEGIN { printf "  base host wineserver above the baseline: %+.3f points\n", a - b }'
  bench_ratio "base host idle (process + wineserver) / bare windows" \
    "$(awk -v a="$ac" -v b="$as" 'BEGIN { print a + b }')" "$(awk -v a="$bc" -v b="$bs" 'BEGIN { print a + b }')"
fi
folders=(bench-idle)
[ -n "$base" ] && folders+=(bench-idle-base)
echo "reaction to another program's full-screen window shown without activation, median of $rounds, ms:"
for folder in "${folders[@]}"; do
  label=host
  [ "$folder" = bench-idle-base ] && label="base host"
  mapfile -t plain < <(react "$folder")
  mapfile -t told < <(react "$folder" --event)
  echo "bench: $label reactions without events: ${plain[*]}" >&2
  echo "bench: $label reactions with the show event: ${told[*]}" >&2
  printf '  %-10s as Wine is (no event): %s (max %s); with the show event: %s (max %s)\n' "$label" \
    "$(reaction_line "${plain[@]}")" "$(printf '%s\n' "${plain[@]}" | sort -g | tail -n 1)" \
    "$(reaction_line "${told[@]}")" "$(printf '%s\n' "${told[@]}" | sort -g | tail -n 1)"
done
bench_ratio "host idle (process + wineserver) / bare windows" "$(awk -v a="$hc" -v b="$hs" 'BEGIN { print a + b }')" \
  "$(awk -v a="$bc" -v b="$bs" 'BEGIN { print a + b }')"

