#!/usr/bin/env bash
# Byte search through a 1 GiB file held by the stream reader data.
#
#   bench/stream_reader_search.sh [BUILD_DIR]
#
# Creates a sparse file in /tmp with needles planted at its ends, at random
# places and across the edges of the 262,144-byte windows that a forward and
# a backward scan load, runs bench/stream_reader_search under
# /usr/bin/time -v and prints the throughput and the peak memory, which must
# stay under 20 MB. Removes the file afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bench/stream_reader_search
[ -x "$program" ] || cmake --build "$build" --target stream_reader_search

size=$((1024 * 1024 * 1024))
window=262144
needle="SCANDROFT-needle-42"
len=${#needle}
file=$(mktemp /tmp/scandroft-stream-search.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -f "$file"' EXIT
truncate -s "$size" "$file"

positions=(0 $((size - len)))
# Across the window edges of a forward scan (windows start at multiples of
# the window size) ...
for k in 1 2 3 1000 2047 4000; do positions+=($((k * window - len / 2))); done
# ... and of a backward scan (the first window ends at the end of the file,
# each later one ends just before the previous one: one byte past a forward
# edge, so other multiples are taken here).
for k in 0 1 2 700 4090; do
  edge=$((size - (window - 1) - k * window))
  positions+=($((edge - len / 2)))
done
RANDOM=20261214
for _ in $(seq 20); do positions+=($(( (RANDOM * 32768 + RANDOM) % (size - len) ))); done
mapfile -t positions < <(printf '%s\n' "${positions[@]}" | sort -n -u)

for p in "${positions[@]}"; do
  printf '%s' "$needle" | dd of="$file" bs=1 seek="$p" conv=notrunc status=none
done

echo "file: $file, $size bytes, ${#positions[@]} needles"
log=$(mktemp)
status=0
/usr/bin/time -v "$program" "$file" "$needle" "${positions[@]}" 2>"$log" || status=$?
peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
echo "peak memory: $((peak / 1024)) MB ($peak kB)"
rm -f "$log"
if [ "$status" -ne 0 ]; then
  echo "FAILED: needles missed"
  exit 1
fi
if [ "$peak" -ge $((20 * 1024)) ]; then
  echo "FAILED: peak memory at or above 20 MB"
  exit 1
fi
echo "OK"
