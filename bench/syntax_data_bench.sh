#!/usr/bin/env bash
# Incremental colouring per keystroke on real text and on the synthetic
# text of a million runs.
#
#   bench/syntax_data_bench.sh [BUILD_DIR]
#
# Joins the headers under /usr/include and the Go sources under
# /usr/share/go-1.19/src into one file each in /tmp (the benchmark reads the
# first 8 MiB), runs the cases over each, then the synthetic ones. Removes
# the files afterwards (KEEP=1 keeps them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bench/syntax_data_bench
[ -x "$program" ] || cmake --build "$build" --target syntax_data_bench

files=()
[ -n "${KEEP:-}" ] || trap 'rm -f "${files[@]}"' EXIT

# real NAME FOLDER FIND-ARGS...
real() {
  local name=$1 folder=$2; shift 2
  [ -d "$folder" ] || { echo "$name: $folder is missing, skipped"; return; }
  local file
  file=$(mktemp "/tmp/scandroft-$name.XXXXXX")
  files+=("$file")
  # head stops reading after 8 MiB, so the writers end on a broken pipe.
  { find "$folder" -type f \( "$@" \) -print0 | sort -z | xargs -0 cat || true; } | head -c $((8 << 20)) > "$file"
  echo "== $name: $(stat -c %s "$file") bytes; load: $(cut -d' ' -f1-3 /proc/loadavg)"
  SCANDROFT_BENCH_TEXT=$file "$program" --benchmark_filter='/1$'
}

real headers /usr/include -name '*.h' -o -name '*.hpp' -o -name '*.hh'
real go /usr/share/go-1.19/src -name '*.go'
echo "== synthetic; load: $(cut -d' ' -f1-3 /proc/loadavg)"
"$program" --benchmark_filter='/0$'
