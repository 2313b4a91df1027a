#!/usr/bin/env bash
# A dialog of 30 controls built from its XUI description, against the same 30 controls
# from a native in-memory dialog template, each from nothing until its window and controls
# are shown and painted; both in the same run, taken in turns. Goal: 1.5x or less.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init xui-controls
exe=$(bench_exe bench_xui_controls)
read -r xui native < <(wine "$exe" $((bench_reps * 4)) | tr -d '\r')
echo "XUI description ${xui} ms, native template ${native} ms" >&2
bench_ratio "30 controls from a description vs a native template" "$xui" "$native"
