# Shared helpers of the bench scripts; source from bash after `set -euo pipefail`.
#   bench_init NAME         build the project (as the README's set-up does) into
#                           $QLN_BUILD_DIR (default build/) and start a private Wine
#                           session for this bench, ended when the script exits; on the
#                           X display QLN_DISPLAY names, else on an Xvfb of its own
#   bench_exe TARGET        path of a built program (qlnHost, bench_launch, ...)
#   bench_exe_in DIR TARGET the same in another build folder (QLN_BENCH_BASE_BUILD)
#   bench_median            median of the numbers on stdin, one a line
#   bench_ratio LABEL A B   prints "LABEL: A/B" with two decimals; the last line of a bench
#   bench_cpu_ns PID        CPU time of a process so far, all its threads (ended ones too),
#                           nanoseconds, in steps of the kernel's clock tick
#   bench_switches PID      context switches of a process so far, its live threads
#   bench_unix_pid EXE      the Unix pid of this session's process of the Windows program
#                           EXE (its Windows path, e.g. 'C:\bench\a.exe')
#   bench_wineserver_pid    the Unix pid of this session's wineserver
# Repetitions: QLN_BENCH_REPS (default 5). Figures go to stdout, progress to stderr.

bench_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bench_reps=${QLN_BENCH_REPS:-5}

bench_init() {
  local name=$1
  bench_build=${QLN_BUILD_DIR:-$bench_here/build}
  bash "$bench_here/scripts/build.sh" "$bench_build" >&2
  # shellcheck source=../scripts/wine-env.sh
  source "$bench_here/scripts/wine-env.sh"
  bench_root=$bench_build/bench-wine/$name
  # A fresh prefix each run: nothing left by an earlier run weighs on this one.
  qln_wine_stop "$bench_root"
  rm -rf "$bench_root/prefix"
  trap 'qln_wine_stop "$bench_root"' EXIT
  qln_wine_session "$bench_root"
  # Wine's own services start with the first program; let them settle before measuring.
  wine cmd /c exit >/dev/null 2>&1 || true
  sleep 2
}

bench_exe() { bench_exe_in "$bench_build" "$1"; }

bench_exe_in() {
  local found
  # The Wine folders hold whole prefixes (and the benches' trees): not searched.
  found=$(find "$1" \( -name wine -o -name bench-wine -o -name run-wine \) -prune -o \
            -name "$2.exe" -print | head -n 1)
  [ -n "$found" ] || { echo "bench: $2.exe was not built in $1" >&2; return 1; }
  echo "$found"
}

bench_median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) { print "nan"; exit }
    if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

bench_ratio() {
  awk -v label="$1" -v a="$2" -v b="$3" 'BEGIN {
    if (b + 0 == 0) printf "%s: n/a (baseline is 0)\n", label
    else printf "%s: %.2fx\n", label, a / b }'
}

bench_cpu_ns() {
  # utime and stime, fields 14 and 15, counted after the command name's closing bracket.
  local stat ticks
  stat=$(cat "/proc/$1/stat")
  ticks=$(echo "${stat##*) }" | awk '{ print $12 + $13 }')
  echo $((ticks * 1000000000 / $(getconf CLK_TCK)))
}

bench_switches() {
  local pid=$1 total=0 task
  for task in /proc/"$pid"/task/*/status; do
    total=$((total + $(awk '/ctxt_switches/ { s += $2 } END { print s + 0 }' "$task" 2>/dev/null || echo 0)))
  done
  echo "$total"
}

# True when the process runs under this bench's prefix.
bench_in_session() {
  tr '\0' '\n' <"/proc/$1/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"
}

bench_unix_pid() {
  local exe=$1 pid argv0
  for pid in $(pgrep -f -- "${exe##*\\}" || true); do
    # Wine gives a program's process its Windows path as the first argument.
    argv0=$( { tr '\0' '\n' <"/proc/$pid/cmdline"; } 2>/dev/null | head -n 1) || continue
    if [ "$argv0" = "$exe" ] && bench_in_session "$pid"; then echo "$pid"; return 0; fi
  done
  return 1
}

bench_wineserver_pid() {
  local pid
  for pid in $(pgrep "^wineserver" || true); do
    if bench_in_session "$pid"; then echo "$pid"; return 0; fi
  done
  return 1
}
