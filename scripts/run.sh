#!/usr/bin/env bash
# Sets the machine up (when needed), builds, and starts one of the programs under Wine.
#   scripts/run.sh [PROGRAM [ARGS...]]     PROGRAM: qlnHost, qlnupd, qlnthemer, qlnclear
# With a display (DISPLAY set) the program runs there until it is closed. Without one it
# runs on a private Xvfb for QLN_RUN_SECONDS (default 10) and leaves a screenshot of its
# first window once shown (or of the screen at QLN_RUN_SECONDS when it showed none).
#   QLN_BUILD_DIR   build folder (default: build)
#   QLN_RUN_FRESH=1 starts from a new run prefix: what earlier runs installed, removed or
#                   set is gone
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${QLN_BUILD_DIR:-$here/build}

bash "$here/scripts/build.sh" "$build"

find_program() {
  find "$build" -name "$1.exe" -not -path '*/tests/*' -not -path '*/wine/*' -not -path '*-wine/*' | head -n 1
}
program=${1:-}
if [ -z "$program" ]; then
  for candidate in qlnHost qlnclear qlnupd qlnthemer; do
    if [ -n "$(find_program "$candidate")" ]; then program=$candidate; break; fi
  done
fi
[ -n "$program" ] || { echo "run: no program has been built" >&2; exit 1; }
shift || true
exe=$(find_program "$program")
[ -n "$exe" ] || { echo "run: $program was not built" >&2; exit 1; }

source "$here/scripts/wine-env.sh"
root=$build/run-wine
if [ "${QLN_RUN_FRESH:-0}" = 1 ] && [ -d "$root/prefix" ]; then
  echo "run: starting from a new prefix"
  WINEPREFIX=$root/prefix wineserver -k >/dev/null 2>&1 || true
  rm -rf "$root/prefix"
fi
private_display=1
if [ -n "${DISPLAY:-}" ]; then
  export QLN_DISPLAY=$DISPLAY
  private_display=0
fi
qln_wine_session "$root"

# A program may need its surroundings in the prefix first (e.g. registered components).
if [ -f "$here/scripts/run-prepare/$program.sh" ]; then
  source "$here/scripts/run-prepare/$program.sh"
fi

# A prepare script may leave something to undo (a stand-in server) in qln_run_cleanup.
declare -F qln_run_cleanup >/dev/null || qln_run_cleanup() { :; }

echo "run: $exe on display $DISPLAY"
if [ $private_display = 0 ]; then
  status=0
  wine "$exe" "$@" || status=$?
  qln_run_cleanup
  exit $status
fi

trap 'qln_run_cleanup; qln_wine_stop "$root"' EXIT
wine "$exe" "$@" &
pid=$!
seconds=${QLN_RUN_SECONDS:-10}
shot=$root/screenshots/$program.png
mkdir -p "$root/screenshots"
rm -f "$shot"
# The program's first window, once shown, is what the screenshot is of; Wine marks its
# windows with the process's id. A program that shows none by QLN_RUN_SECONDS is taken then.
deadline=$(( $(date +%s) + seconds ))
taken=0
while [ "$(date +%s)" -lt $deadline ] && kill -0 $pid 2>/dev/null; do
  if [ $taken = 0 ] && [ -n "$(xdotool search --onlyvisible --pid $pid 2>/dev/null | head -n 1)" ]; then
    sleep 0.5  # its first paint
    import -display "$DISPLAY" -window root "$shot" && echo "run: screenshot of its first window: $shot"
    taken=1
  fi
  sleep 0.2
done
if [ $taken = 0 ] && kill -0 $pid 2>/dev/null; then
  import -display "$DISPLAY" -window root "$shot" && echo "run: screenshot of the screen after ${seconds}s: $shot"
elif [ $taken = 0 ]; then
  echo "run: $program ended without showing a window; no screenshot"
fi
if kill -0 $pid 2>/dev/null; then
  echo "run: ending $program after ${seconds}s (no display to use it on)"
  wineserver -k >/dev/null 2>&1 || true
fi
wait $pid 2>/dev/null || true
