#!/usr/bin/env bash
# The text model's line scan on real text, beside wc -l, grep -c '' and
# rg -c '' -j1.
#
#   bench/editor_text_bench.sh [BUILD_DIR]
#
# Joins two real trees into one file each in /tmp: the headers under
# /usr/include (about 100 MB of C and C++) and the Go sources under
# /usr/share/go-1.19/src. For each it times `wc -l`, `grep -c ''` and
# `rg -c '' -j1` (LC_ALL=C, the file in the page cache, best of three; their
# counts go to the terminal, not /dev/null) and runs BM_ScanFile on it; then
# the synthetic cases. Removes the files afterwards (KEEP=1 keeps them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bench/editor_text_bench
[ -x "$program" ] || cmake --build "$build" --target editor_text_bench

files=()
[ -n "${KEEP:-}" ] || trap 'rm -f "${files[@]}"' EXIT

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

# real NAME FOLDER FIND-ARGS...: one file of the tree's texts, then the runs.
real() {
  local name=$1 folder=$2; shift 2
  [ -d "$folder" ] || { echo "$name: $folder is missing, skipped"; return; }
  local file
  file=$(mktemp "/tmp/scandroft-$name.XXXXXX")
  files+=("$file")
  find "$folder" -type f \( "$@" \) -print0 | sort -z | xargs -0 cat > "$file"
  bytes=$(stat -c %s "$file")
  cat "$file" > /dev/null  # into the page cache
  echo "== $name: $file, $bytes bytes; load: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "wc -l:"
  LC_ALL=C best wc -l "$file"
  echo "grep -c '':"
  LC_ALL=C best grep -c '' "$file"
  if command -v rg > /dev/null; then
    echo "rg -c '' -j1:"
    LC_ALL=C best rg -c '' -j1 "$file"
  fi
  SCANDROFT_BENCH_TEXT=$file "$program" --benchmark_min_time=0.5 --benchmark_filter=BM_ScanFile
}

real headers /usr/include -name '*.h' -o -name '*.hpp' -o -name '*.hh'
real go /usr/share/go-1.19/src -name '*.go'
echo "== synthetic; load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$program" --benchmark_min_time=0.5 --benchmark_filter=-BM_ScanFile
