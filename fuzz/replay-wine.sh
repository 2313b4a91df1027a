#!/usr/bin/env bash
# Replays pictures through the programs' own loader (CVmDIB) under Wine, each with a
# time limit, and lists those that crashed or hung it: the fuzzer's findings and corpus
# as the 32-bit Windows build sees them.
#
#   fuzz/replay-wine.sh [FILE|DIR]...     default: build-fuzz/found* and build-fuzz/corpus
#   QLN_REPLAY_LOADER=path.exe            another loader build (an older one, to compare)
set -euo pipefail
{
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
bash "$root/scripts/build.sh" "$build" >/dev/null
cmake --build "$build" --target image_loader >/dev/null
loader=${QLN_REPLAY_LOADER:-$build/fuzz/image_loader.exe}

inputs=$(mktemp)
trap 'rm -f "$inputs" "$inputs".*' EXIT
if [ $# -eq 0 ]; then set -- "$root"/build-fuzz/found* "$root"/build-fuzz/corpus; fi
for path in "$@"; do
  if [ -e "$path" ]; then find "$(readlink -f "$path")" -type f; fi
done | sort >"$inputs"
total=$(wc -l <"$inputs")
loaded=0 refused=0 bad=()
remaining=$inputs.left
cp "$inputs" "$remaining"
while [ -s "$remaining" ]; do
  sed 's|^|Z:|; s|/|\\|g' "$remaining" >"$inputs.list"
  QLN_TEST_TIMEOUT=$((total * 2 + 120)) "$build/wine-run" "$loader" --limit 10 "@Z:${inputs//\//\\}.list" \
    >"$inputs.out" 2>&1 || true
  loaded=$((loaded + $(grep -c '^loaded ' "$inputs.out" || true)))
  refused=$((refused + $(grep -c '^refused ' "$inputs.out" || true)))
  started=$(grep -c '^start ' "$inputs.out" || true)
  last=$(grep -E '^(crash|hang) ' "$inputs.out" | tail -n1 || true)
  if [ -z "$last" ]; then
    [ "$started" -ge "$(wc -l <"$remaining")" ] ||
      { echo "replay: the loader stopped early:"; tail -n5 "$inputs.out"; exit 1; }
    break
  fi
  bad+=("${last%% *} $(sed -n "${started}p" "$remaining")")
  tail -n +"$((started + 1))" "$remaining" >"$remaining.next"
  mv "$remaining.next" "$remaining"
done
echo "replay: $total inputs: $loaded loaded, $refused refused, ${#bad[@]} crashed or hung"
for b in "${bad[@]+"${bad[@]}"}"; do echo "  $b"; done
exit 0
}
