#!/usr/bin/env bash
# One XUI layout pass over a chain of 1,000 and 10,000 nested elements, each against the
# baseline of as many elements in rows of 100 (two levels), measured in the same run.
# A pass that measures each element once keeps the ratio near 1; one that measures every
# subtree again per level above it grows with the depth. Prints deep / flat per size.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init xui-deep-layout
exe=$(bench_exe bench_deep_layout)
wine "$exe" "$bench_reps" | tr -d '\r' | while read -r levels deep flat; do
  echo "$levels levels: nested ${deep} ms, in rows ${flat} ms" >&2
  bench_ratio "$levels levels nested vs in rows" "$deep" "$flat"
done
