#!/usr/bin/env bash
# Throughput of the regex engine (tools/rxfind) against GNU grep and ripgrep
# over the same text, one thread, warm cache.
#
#   bench/rxfind_bench.sh [BUILD_DIR] [SIZE_MB]
#
# Writes a synthetic English-like text of SIZE_MB (default 32) to /tmp
# (about 1% of its lines hold a match), runs each pattern class through
# rxfind, `grep -F -c`/`grep -P -c` and `rg -j1 -c` when present, and prints
# MB/s and the ratio to grep. rxfind reads the file as a find action does,
# through the window of a stream reader (--window); the "whole" column reads
# it into one big buffer first, which on some virtual machines costs more
# than the search (fresh memory is slow to fault in). Goals: literal patterns
# within 2x of GNU grep, the other classes within 5x of grep -P.
#
# With BEFORE=path/to/another/rxfind, that build runs each row too (column
# "before", --window), so that a change is measured against the old engine
# in the same run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
size_mb=${2:-32}
rxfind=$build/tools/rxfind/rxfind
before=${BEFORE:-}
[ -x "$rxfind" ] || cmake --build "$build" --target rxfind

file=$(mktemp /tmp/scandroft-rxfind-bench.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -f "$file"' EXIT
python3 - "$file" "$size_mb" <<'PY'
import random, sys
random.seed(7)
words = ("the of and to in is was that for it with as his on be at by had are but from or "
         "have an they which one you were her all she there would their we him been has when "
         "who will more no if out so said what up its about into than them can only other new "
         "some could time these two may then do first any my now such like our over man me even "
         "most made after also did many before must through back years where much your way well "
         "down should because each just those people how too little state good very make world "
         "still own see men work long get here between both life being under never day same "
         "another know while last might us great old year off come since against go came right "
         "used take three").split()
specials = ["needle", "Needle", "NEEDLE", "555-1234", "Hyperlinking", "cat", "dog", "bird"]
target = int(sys.argv[2]) * 1024 * 1024
out, n = [], 0
while n < target:
    line = " ".join(random.choice(words) for _ in range(random.randint(4, 16)))
    if random.random() < 0.01:
        line += " " + random.choice(specials)
    out.append(line)
    n += len(line) + 1
open(sys.argv[1], "w").write("\n".join(out) + "\n")
PY
bytes=$(stat -c %s "$file")

# seconds COMMAND...: wall time of one run (best of three). The output goes
# to a file: GNU grep stops at the first match when it writes to /dev/null.
out=$(mktemp /tmp/scandroft-rxfind-out.XXXXXX)
trap 'rm -f "$out"; [ -n "${KEEP:-}" ] || rm -f "$file"' EXIT
seconds() {
  local best=""
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" >"$out" 2>&1 || true
    t1=$(date +%s.%N)
    best=$(python3 -c "t=$t1-$t0; b='$best'; print(t if not b or t<float(b) else b)")
  done
  echo "$best"
}
rate() { python3 -c "print(f'{$bytes/1048576/$1:8.1f}')"; }

have_rg=0
command -v rg >/dev/null && have_rg=1
printf '%-14s %-16s %9s %9s %9s %9s %9s %7s %s\n' class pattern before rxfind whole grep rg ratio goal
run() {  # class goal-ratio grep-mode rxfind-options pattern
  local class=$1 goal=$2 mode=$3 opts=$4 pattern=$5
  local tr tw tg tb="" tq="" ratio
  # shellcheck disable=SC2086
  [ -n "$before" ] && tb=$(seconds "$before" --window $opts "$pattern" "$file")
  # shellcheck disable=SC2086
  tr=$(seconds "$rxfind" --window $opts "$pattern" "$file")
  # shellcheck disable=SC2086
  tw=$(seconds "$rxfind" $opts "$pattern" "$file")
  if [ "$mode" = F ]; then
    tg=$(seconds grep -F -c "$pattern" "$file")
  else
    # shellcheck disable=SC2086
    # grep reads line by line: -m is how it always matches.
    tg=$(seconds grep -P -c $( [ "$opts" = -i ] && echo -i ) "$pattern" "$file")
  fi
  # shellcheck disable=SC2086
  [ $have_rg = 1 ] && tq=$(seconds rg -j1 -c $( [ "$opts" = -i ] && echo -i ) "$pattern" "$file")
  ratio=$(python3 -c "print(f'{$tr/$tg:.2f}')")
  local shown=$pattern
  [ ${#shown} -le 16 ] || shown="${shown:0:12}...(${#pattern})"
  printf '%-14s %-16s %9s %9s %9s %9s %9s %7s %s\n' "$class" "$shown" "$([ -n "$tb" ] && rate "$tb" || echo -)" "$(rate "$tr")" "$(rate "$tw")" "$(rate "$tg")" \
    "$([ -n "$tq" ] && rate "$tq" || echo -)" "${ratio}x" \
    "$([ "$goal" = - ] && echo - || python3 -c "print('ok' if $ratio<=$goal else 'MISSED (<= ${goal}x)')")"
}
echo "$((bytes / 1048576)) MB; MB/s; ratio = rxfind time / grep time"
run literal        2 F ""  "needle"
run literal        2 F ""  "Hyperlinking"
run ignore-case    5 P -i  "needle"
run alternation    5 P ""  "cat|dog|bird"
run class-led      5 P ""  "\\d{3}-\\d{4}"
run class-led      5 P ""  "[A-Z][a-z]+ing"
# A hundred words, as a list of items would be (no goal yet).
words=$(python3 -c "
import random, string
random.seed(3)
w = {'needle', 'Hyperlinking'}
while len(w) < 100:
    w.add(''.join(random.choice(string.ascii_lowercase) for _ in range(random.randint(5, 9))))
print('|'.join(sorted(w)))")
run alternation    - P ""  "$words"
# Shapes that once took an attempt at every position (no goal yet).
run line-start     - P -m  "^\\s*needle"
run dot-star       - P ""  ".*needle"
run class-run      - P ""  "\\w+@example\\.com"
