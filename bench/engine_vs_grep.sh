#!/usr/bin/env bash
# The engine run from the command line (tools/runaction, quick mode, per-file
# match counts) against rg -j1 and grep -r in the same run, on the Go source
# tree (/usr/share/go-1.19/src) and on a seeded tree of 20,000 files (2%
# UTF-16 with a byte-order mark, 2% binary), then a replace against sed -i
# on 2,000 of those files.
#
#   bench/engine_vs_grep.sh [BUILD_DIR]
#
# Before timing, every query's per-file counts from runaction --counts must
# equal rg -uu --count-matches (sorted); a difference is printed and makes
# the script exit 1 after the timings. Each timing is the median of five
# runs after one warm-up; outputs go to files (grep stops at its first match
# when it writes to /dev/null). grep gives line counts (-c), a reference
# only: it has no per-match count. Case-insensitive queries are ASCII words
# without k or s, which Unicode case folding would widen in rg.
#
# Environment: TREE=DIR reuses a generated tree (bench/make_tree.py), RUNS=N
# changes the five, REPLACE_RUNS=N the replace's three, MEM_LIMIT=BYTES the
# engine's in-memory limit (64 MiB), BASELINE=PROGRAM times another
# runaction (an older build) in the same run, its output checked against
# this one's.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
build=${1:-build}
runaction=$build/tools/runaction/runaction
writer=$build/bench/write_action
[ -x "$runaction" ] && [ -x "$writer" ] || cmake --build "$build" -j3 --target runaction write_action
runs=${RUNS:-5}
mem_limit=${MEM_LIMIT:-67108864}

work=$(mktemp -d /tmp/scandroft-engine-grep.XXXXXX)
trap 'rm -rf "$work"' EXIT
tree=${TREE:-$work/tree}
if [ ! -d "$tree" ]; then
  python3 "$here/bench/make_tree.py" "$tree" --files 20000 --seed 1
fi
status=0

# median SECONDS...
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# timed OUT COMMAND...: median wall time of $runs runs after a warm-up, the
# output of the last in OUT.
timed() {
  local out=$1 t times=()
  shift
  "$@" > "$out" 2> "$work/stderr" || true
  for _ in $(seq "$runs"); do
    /usr/bin/time -f %e -o "$work/time" "$@" > "$out" 2> "$work/stderr" || true
    times+=("$(tail -n 1 "$work/time")")
  done
  median "${times[@]}"
}

# The engine's and rg's counts per file, paths made relative to the corpus.
normalise() { sed "s|^$1/||" | LC_ALL=C sort; }

corpus_size() { find "$1" -type f -printf '%s\n' | awk '{s+=$1} END {print s}'; }

# report CORPUS_BYTES FILES NAME SECONDS REFERENCE_SECONDS OUT
report() {
  awk -v b="$1" -v f="$2" -v n="$3" -v t="$4" -v r="$5" -v l="$(wc -l < "$6")" 'BEGIN {
    if (t <= 0) t = 0.001
    printf "    %-28s %7.3f s %8.1f MB/s %9.0f files/s  x%5.2f of rg -j1  (%d lines)\n",
           n, t, b / t / 1e6, f / t, t / r, l }'
}

# query CORPUS LABEL ENGINE_OPTIONS -- RG_AND_GREP_PATTERN_OPTIONS
query() {
  local corpus=$1 label=$2 engine=() pattern=()
  shift 2
  while [ "$1" != -- ]; do engine+=("$1"); shift; done
  shift
  pattern=("$@")
  "$writer" "$work/query.mxa" "${engine[@]}"
  "$runaction" --mode quick --counts --mem-limit "$mem_limit" "$work/query.mxa" "$corpus" \
    > "$work/engine.out" 2> "$work/engine.err" || true
  rg -uu --no-follow --count-matches "${pattern[@]}" "$corpus" > "$work/rg.out" || true
  normalise "$corpus" < "$work/engine.out" > "$work/engine.sorted"
  normalise "$corpus" < "$work/rg.out" > "$work/rg.sorted"
  local engine_total rg_total
  engine_total=$(awk -F: '{s+=$NF} END {print s+0}' "$work/engine.sorted")
  rg_total=$(awk -F: '{s+=$NF} END {print s+0}' "$work/rg.sorted")
  echo "  $label: $(wc -l < "$work/rg.sorted") files, $rg_total matches (rg)"
  if ! cmp -s "$work/engine.sorted" "$work/rg.sorted"; then
    echo "    COUNTS DIFFER: runaction $(wc -l < "$work/engine.sorted") files, $engine_total matches"
    diff "$work/engine.sorted" "$work/rg.sorted" | head -n 10 | sed 's/^/      /'
    head -n 3 "$work/engine.err" | sed 's/^/      stderr: /'
    status=1
  fi
  local bytes files t_engine t_rg1 t_rg t_grep
  bytes=$(corpus_size "$corpus")
  files=$(find "$corpus" -type f | wc -l)
  t_engine=$(timed "$work/t_engine" "$runaction" --mode quick --counts --mem-limit "$mem_limit" \
    "$work/query.mxa" "$corpus")
  if [ -n "${BASELINE:-}" ]; then
    t_base=$(timed "$work/t_base" "$BASELINE" --mode quick --counts --mem-limit "$mem_limit" \
      "$work/query.mxa" "$corpus")
    if ! cmp -s <(LC_ALL=C sort "$work/t_engine") <(LC_ALL=C sort "$work/t_base"); then
      echo "    BASELINE OUTPUT DIFFERS"
      status=1
    fi
  fi
  t_rg1=$(timed "$work/t_rg1" rg -j1 -uu --no-follow --count-matches "${pattern[@]}" "$corpus")
  t_rg=$(timed "$work/t_rg" rg -uu --no-follow --count-matches "${pattern[@]}" "$corpus")
  t_grep=$(timed "$work/t_grep" env LC_ALL=C grep -r -I -c "${pattern[@]}" "$corpus")
  report "$bytes" "$files" "runaction --mode quick" "$t_engine" "$t_rg1" "$work/t_engine"
  [ -z "${BASELINE:-}" ] || report "$bytes" "$files" "baseline runaction" "$t_base" "$t_rg1" "$work/t_base"
  report "$bytes" "$files" "rg -j1 --count-matches" "$t_rg1" "$t_rg1" "$work/t_rg1"
  report "$bytes" "$files" "rg --count-matches (threads)" "$t_rg" "$t_rg1" "$work/t_rg"
  report "$bytes" "$files" "grep -r -I -c (lines)" "$t_grep" "$t_rg1" "$work/t_grep"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores, runs: $runs (median), mem limit: $mem_limit"
echo "rg: $(rg --version | head -n 1); grep: $(grep --version | head -n 1)"

go=/usr/share/go-1.19/src
if [ -d "$go" ]; then
  echo "Go source tree $go: $(find "$go" -type f | wc -l) files, $(corpus_size "$go") bytes"
  query "$go" "literal errors.New" --type literal --search errors.New --case -- -F -e errors.New
  query "$go" "case-insensitive buffer" --type literal --search buffer -- -F -i -e buffer
  query "$go" "regex New[A-Za-z0-9_]*Reader" --type regex --search 'New[A-Za-z0-9_]*Reader' --case \
    -- -e 'New[A-Za-z0-9_]*Reader'
  words=(channel mutex panic defer select goroutine interface append buffer deadline)
  items=() rgwords=()
  for w in "${words[@]}"; do items+=(--item "$w"); rgwords+=(-e "$w"); done
  query "$go" "10 words" --type "literal list" "${items[@]}" --case -- -F "${rgwords[@]}"
else
  echo "no Go source tree at $go (Debian package golang-1.19-src): skipped"
fi

echo "Seeded tree $tree: $(find "$tree" -type f | wc -l) files, $(corpus_size "$tree") bytes"
query "$tree" "literal needle" --type literal --search needle --case -- -F -e needle
query "$tree" "case-insensitive marker" --type literal --search marker -- -F -i -e marker
query "$tree" "regex foo\\w+bar" --type regex --search 'foo\w+bar' --case -- -e 'foo\w+bar'
words=(alpha bravo charlie delta echo golf hotel india juliet lima)
items=() rgwords=()
for w in "${words[@]}"; do items+=(--item "$w"); rgwords+=(-e "$w"); done
query "$tree" "10 words" --type "literal list" "${items[@]}" --case -- -F "${rgwords[@]}"

# Replace on fresh copies (made outside the timing) of the tree's first 2,000
# files: the engine writes each changed file through a temporary file, fsync
# and rename; sed -i rewrites every file it is given, without fsync. The
# plain-text files must come out the same.
part=$tree/d000
replace_runs=${REPLACE_RUNS:-3}
echo "Replace needle -> pin on copies of $part (median of $replace_runs)"
"$writer" "$work/replace.mxa" --action replace --type literal --search needle --replace pin --case \
  --target same --backup none
engine_times=() sed_times=()
for _ in $(seq "$replace_runs"); do
  rm -rf "$work/copy-engine" "$work/copy-sed"
  cp -a "$part" "$work/copy-engine"
  cp -a "$part" "$work/copy-sed"
  sync
  /usr/bin/time -f %e -o "$work/time" "$runaction" --mode execute --mem-limit "$mem_limit" \
    "$work/replace.mxa" "$work/copy-engine" > "$work/replace.out" 2> "$work/replace.err" || status=1
  engine_times+=("$(tail -n 1 "$work/time")")
  /usr/bin/time -f %e -o "$work/time" find "$work/copy-sed" -type f -name 'file*.txt' \
    -exec sed -i 's/needle/pin/g' {} + > "$work/sed.out"
  sed_times+=("$(tail -n 1 "$work/time")")
done
bytes=$(corpus_size "$part")
files=$(find "$part" -type f | wc -l)
t_engine=$(median "${engine_times[@]}")
t_sed=$(median "${sed_times[@]}")
changed=$(awk -F'\t' '$2 > 0' "$work/replace.out" | wc -l)
echo "    runaction --mode execute: ${t_engine} s ($changed files changed), sed -i (file*.txt): ${t_sed} s," \
  "ratio $(awk -v a="$t_engine" -v b="$t_sed" 'BEGIN {printf "%.2f", a / (b > 0 ? b : 0.001)}')"
if ! diff -r -x 'wide*' -x 'blob*' "$work/copy-engine" "$work/copy-sed" > "$work/replace.diff"; then
  echo "    REPLACE RESULTS DIFFER from sed -i:"
  head -n 10 "$work/replace.diff" | sed 's/^/      /'
  status=1
fi
leftover=$(find "$work/copy-engine" -name '*.Scandroft~Temp~*' | wc -l)
[ "$leftover" -eq 0 ] || { echo "    $leftover temporary files left"; status=1; }
echo "    ($files files, $bytes bytes; load now $(cut -d' ' -f1-3 /proc/loadavg))"
exit "$status"
