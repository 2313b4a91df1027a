#!/usr/bin/env bash
# Fuzzes the image loader natively for a while: mutated samples of every accepted format
# go through the image checks and FreeImage under AddressSanitizer, each with a time
# limit that flags hangs. Inputs that crashed, tripped a sanitizer or hung land in
# OUT/found*/ (replay them under Wine with fuzz/replay-wine.sh).
#
#   fuzz/run.sh [MINUTES] [JOBS]          default 30 minutes, 2 jobs
#   QLN_FUZZ_UNCHECKED=1 fuzz/run.sh ...  FreeImage alone, as the loader once used it
#   QLN_FUZZ_OUT=DIR                      default build-fuzz/
set -euo pipefail
# Braced so bash reads the whole script first: a checkout during a long run must not
# change what the run executes.
{
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-30}
jobs=${2:-2}
out=${QLN_FUZZ_OUT:-$root/build-fuzz}
fuzzer=$(bash "$root/fuzz/build-native.sh" "$out" | tail -n1)
suffix=${QLN_FUZZ_UNCHECKED:+-unchecked}
corpus=$out/corpus$suffix
found=$out/found$suffix
mkdir -p "$corpus" "$found"
bash "$root/fuzz/make-seeds.sh" "$out/seeds" >/dev/null
cd "$out"
# A refused allocation comes back null, as it does on Windows. Leaks on FreeImage's
# error paths are not what this looks for.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}
log=$out/run$suffix.log
# Fork mode goes on after a finding; a hang is an input that takes over 10 s.
nice "$fuzzer" "$corpus" "$out/seeds" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 \
  -ignore_ooms=1 -max_total_time=$((minutes * 60)) -timeout=10 \
  -rss_limit_mb=3072 -malloc_limit_mb=1536 -max_len=65536 -artifact_prefix="$found/" \
  >"$log" 2>&1 || true
# The last status line: inputs run, coverage, corpus size, findings, seconds.
grep -a -o '#[0-9]*: cov: [^#]*time: [0-9]*s' "$log" | tail -n1 || true
echo "fuzz: $(ls "$corpus" | wc -l) inputs in the corpus, $(ls "$found" | wc -l) found in $found"
grep -a -h -E 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)|runtime error|SUMMARY' "$log" |
  sed 's/==[0-9]*==//; s/0x[0-9a-f]*/ADDR/g' | sort | uniq -c | sort -rn | head -40 || true
exit 0
}
