#!/usr/bin/env bash
# The text model's line scan on real text, beside wc -l and grep -c ''.
#
#   bench/editor_text_bench.sh [BUILD_DIR]
#
# Joins the headers under /usr/include into one file in /tmp (about 100 MB
# of C and C++), runs editor_text_bench (BM_ScanFile on that file, then the
# synthetic cases), and times `wc -l` and `grep -c ''` (LC_ALL=C, the file
# in the page cache; their counts go to the terminal, not /dev/null), best
# of three each. Removes the file afterwards (KEEP=1 keeps it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bench/editor_text_bench
[ -x "$program" ] || cmake --build "$build" --target editor_text_bench

file=$(mktemp /tmp/scandroft-headers.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -f "$file"' EXIT
find /usr/include -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hh' \) -print0 |
  sort -z | xargs -0 cat > "$file"
bytes=$(stat -c %s "$file")
cat "$file" > /dev/null  # into the page cache
echo "text: $file, $bytes bytes; load: $(cut -d' ' -f1-3 /proc/loadavg)"

best() {  # best wall time of three runs of a command; its output is shown once
  local best_t="" t start end
  for i in 1 2 3; do
    start=$(date +%s.%N)
    if [ "$i" = 1 ]; then "$@"; else "$@" > /tmp/scandroft-best.$$; fi
    end=$(date +%s.%N)
    t=$(awk "BEGIN {print $end - $start}")
    if [ -z "$best_t" ] || awk "BEGIN {exit !($t < $best_t)}"; then best_t=$t; fi
  done
  rm -f /tmp/scandroft-best.$$
  awk "BEGIN {printf \"  %.3f s, %.0f MB/s\n\", $best_t, $bytes / $best_t / 1e6}"
}
echo "wc -l:"
LC_ALL=C best wc -l "$file"
echo "grep -c '':"
LC_ALL=C best grep -c '' "$file"
SCANDROFT_BENCH_TEXT=$file "$program" --benchmark_min_time=0.5
