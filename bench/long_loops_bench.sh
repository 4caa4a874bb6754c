#!/usr/bin/env bash
# Long group loops that older builds gave up on as "too complex": the regex
# engine (tools/rxfind) against pcre2grep, grep -P, ripgrep and Python's re
# over the same one-line inputs, in one run.
#
#   bench/long_loops_bench.sh [BUILD_DIR] [SCALE]
#
# Inputs (SCALE multiplies their lengths, default 1):
#   (a)+                       over 500,000 "a"
#   (?:a|b)+                   over 300,000 "ab"
#   "(?:[^"\\]|\\.)*"          over a 250,000-character JSON string with escapes
# Each cell is the best of three wall times in milliseconds and whether the
# whole input matched ("ok"), nothing matched ("none") or the tool gave up
# ("limit"). With BEFORE=path/to/another/rxfind that build runs too.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
scale=${2:-1}
rxfind=$build/tools/rxfind/rxfind
before=${BEFORE:-}
[ -x "$rxfind" ] || cmake --build "$build" --target rxfind

dir=$(mktemp -d /tmp/scandroft-loops.XXXXXX)
trap 'rm -rf "$dir"' EXIT
python3 - "$dir" "$scale" <<'PY'
import sys
d, scale = sys.argv[1], int(sys.argv[2])
open(d + "/a.txt", "w").write("a" * (500000 * scale) + "\n")
open(d + "/ab.txt", "w").write("ab" * (150000 * scale) + "\n")
body = ('ab\\"cd\\\\ef' * (25000 * scale))[: 250000 * scale]
open(d + "/json.txt", "w").write('"' + body + '"\n')
PY

# ms FILE-OUT COMMAND...: best wall time of three runs; the output goes to
# FILE-OUT (never /dev/null: GNU grep stops at its first match there).
ms() {
  local out=$1 best="" t0 t1 rc
  shift
  for _ in 1 2 3; do
    t0=$(date +%s%N)
    set +e
    "$@" >"$out" 2>"$out.err"
    rc=$?
    set -e
    t1=$(date +%s%N)
    local t=$(((t1 - t0) / 1000000))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best $rc"
}

# cell RC OUT: what the tool reported (the match must reach the line's end).
cell() {
  local t=$1 rc=$2 out=$3 expect=$4
  # pcre2grep reports a resource limit on standard error and exits 1.
  if grep -qiE 'error|exceed|too complex' "$out.err"; then printf '%8s ms limit' "$t"
  elif [ "$rc" -eq 0 ] && grep -q -- "$expect" "$out"; then printf '%8s ms ok   ' "$t"
  elif [ "$rc" -eq 1 ]; then printf '%8s ms none ' "$t"
  else printf '%8s ms limit' "$t"
  fi
}

python_re() {
  python3 - "$1" "$2" <<'PY'
import re, sys
pattern, path = sys.argv[1], sys.argv[2]
text = open(path).read()
m = re.search(pattern, text)
if not m:
    sys.exit(1)
print(m.start(), m.end())
PY
}

printf '%-24s %-18s %-18s %-18s %-18s %-18s %-18s' regex rxfind "rxfind --window" pcre2grep "grep -P" rg python
[ -n "$before" ] && printf ' %-18s' before
echo
run_row() {
  local regex=$1 file=$2 expect_rx=$3 expect_line=$4
  local o=$dir/out
  printf '%-24s ' "$regex"
  read -r t rc < <(ms "$o" "$rxfind" "$regex" "$file"); cell "$t" "$rc" "$o" "$expect_rx"; printf ' '
  read -r t rc < <(ms "$o" "$rxfind" --window "$regex" "$file"); cell "$t" "$rc" "$o" "$expect_rx"; printf ' '
  if command -v pcre2grep >/dev/null; then
    read -r t rc < <(ms "$o" pcre2grep -o "$regex" "$file"); cell "$t" "$rc" "$o" "$expect_line"; printf ' '
  else printf '%-18s ' "absent"; fi
  read -r t rc < <(ms "$o" grep -P -o "$regex" "$file"); cell "$t" "$rc" "$o" "$expect_line"; printf ' '
  if command -v rg >/dev/null; then
    read -r t rc < <(ms "$o" rg -j1 -o "$regex" "$file"); cell "$t" "$rc" "$o" "$expect_line"; printf ' '
  else printf '%-18s ' "absent"; fi
  read -r t rc < <(ms "$o" python_re "$regex" "$file"); cell "$t" "$rc" "$o" "$expect_rx"
  if [ -n "$before" ]; then
    printf ' '
    read -r t rc < <(ms "$o" "$before" "$regex" "$file"); cell "$t" "$rc" "$o" "$expect_rx"
  fi
  echo
}
a_end=$((500000 * scale)); ab_end=$((300000 * scale)); json_len=$(($(stat -c %s "$dir/json.txt") - 1))
run_row '(a)+' "$dir/a.txt" "^0 $a_end" 'aaaa$'
run_row '(?:a|b)+' "$dir/ab.txt" "^0 $ab_end" 'abab$'
run_row '"(?:[^"\\]|\\.)*"' "$dir/json.txt" "^0 $json_len" '"$'
