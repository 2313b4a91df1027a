#!/usr/bin/env bash
# One layered frame of a 1920x40 toolbar drawn with the sample skin (gradients, rounded
# rectangle, nine-slice image) and the stand-in launch bar's buttons in the paint buffer
# and pushed as one layered frame, against the floor of pushing a ready bitmap of the same
# size, measured in the same run. Goals: at most 3x the floor, and far inside an
# animation's 20 ms frame.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init toolbar-paint
exe=$(bench_exe bench_toolbar_paint)
skin="Z:$(echo "$bench_here/qlnUtils/qlnHost/res/sample-skin" | tr / '\\')"
band="Z:$(dirname "$(bench_exe qlnHost)" | tr / '\\')\\qln-standin.dll"
wine "$exe" "$skin" "$bench_reps" "$band" | tr -d '\r' | while read -r frame floor; do
  echo "skinned frame ${frame} ms, ready bitmap ${floor} ms (an animation frame is 20 ms)" >&2
  bench_ratio "skinned layered frame vs ready bitmap" "$frame" "$floor"
done
