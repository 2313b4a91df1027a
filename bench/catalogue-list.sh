#!/usr/bin/env bash
# The components manager with large catalogues (groups of ten, twenty distinct icons), at
# each size in QLN_BENCH_ITEMS (1000 5000 10000, up to the 10,000 entries a catalogue may
# hold): the catalogue parse against one load of the same document, and the main window
# opened on the local catalogue (parsed and the updates list filled on the window's thread)
# against the same window on an empty catalogue, measured in the same run.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init catalogue-list
exe=$(bench_exe bench_catalogue_list)
# shellcheck disable=SC2086
wine "$exe" "$bench_reps" ${QLN_BENCH_ITEMS:-1000 5000 10000} | tr -d '\r' |
  while read -r items parse load open empty rows images; do
    echo "$items items: parse ${parse} ms, one load ${load} ms; window ${open} ms, empty window ${empty} ms" \
         "($rows rows, $images images)" >&2
    bench_ratio "$items items parse vs one load" "$parse" "$load"
    bench_ratio "$items items window vs empty window" "$open" "$empty"
  done
