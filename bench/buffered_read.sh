#!/usr/bin/env bash
# Reads a 1 GiB UTF-8 file end to end through buffered editor data.
#
#   bench/buffered_read.sh [BUILD_DIR]
#
# Writes the file in /tmp, runs bench/buffered_read under /usr/bin/time -v
# and prints the throughput and the peak memory, which must stay under
# 80 MB (the block cache holds at most 1000 blocks of 64 KB). Removes the
# file afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bench/buffered_read
[ -x "$program" ] || cmake --build "$build" --target buffered_read

size=$((1024 * 1024 * 1024))
file=$(mktemp /tmp/scandroft-buffered-read.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -f "$file"' EXIT
# Text with one-, two-, three- and four-byte characters.
# (yes ends on a broken pipe, which is how it stops here.)
yes 'Grüße aus Zürich: 20 € für ☕ und 😀, line of text' | head -c "$size" > "$file" || true
[ "$(stat -c %s "$file")" -eq "$size" ] || { echo "could not write $file"; exit 1; }

echo "file: $file, $size bytes"
log=$(mktemp)
/usr/bin/time -v "$program" "$file" 1 2>"$log"
peak=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$log")
echo "peak memory: $((peak / 1024)) MB ($peak kB)"
rm -f "$log"
if [ "$peak" -ge $((80 * 1024)) ]; then
  echo "FAILED: peak memory at or above 80 MB"
  exit 1
fi
echo "OK"
