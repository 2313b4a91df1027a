#!/usr/bin/env bash
# The toolbar store as the host's start-up uses it (list the ids, read every toolbar) with
# 1,000 and 10,000 toolbars, each against the baseline of parsing the same file once,
# measured in the same run. Reading through the one parsed document keeps the ratio near
# 1 at both sizes; reparsing or searching per toolbar grows with the count.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init store-read
exe=$(bench_exe bench_store_read)
wine "$exe" "$bench_reps" | tr -d '\r' | while read -r toolbars store parse; do
  echo "$toolbars toolbars: store ${store} ms, one parse ${parse} ms" >&2
  bench_ratio "$toolbars toolbars read vs one parse" "$store" "$parse"
done
