#!/usr/bin/env bash
# The regex engine (tools/rxfind --window) against GNU grep -P and ripgrep
# on real source text, one thread, warm cache, all in one run.
#
#   bench/realtext_bench.sh [BUILD_DIR] [OUT_FILE]
#
# Two corpora, each concatenated into one temporary file: the Go source tree
# of golang-1.19-src (/usr/share/go-1.19/src, *.go) and the C headers under
# /usr/include (*.h), each cut at MAX_MB. Each pattern class runs through `rxfind --window`,
# `grep -c -P` and `rg -j1 -c` (when installed); the table gives seconds
# (best of RUNS, default 3) and the ratios rxfind/grep and rxfind/rg, with
# the load average at each row, since the machine may be busy.
#
# Goals: every class within 2x of grep -P; the literal and word-list
# classes within 2x of rg -j1 too.
#
# Then the cost rows: shapes that once took minutes (each run is cut at
# TIMEOUT seconds, default 120, and shown as ">TIMEOUT"), and the compile of
# 100,000 real identifiers in a new process (goal: under a second).
#
# TABLES=0 leaves the tables out and runs the cost rows alone.
#
# With BEFORE=path/to/another/rxfind, that build runs each row too (column
# "before"), so that a change is measured against the old engine in the
# same run.
#
# The table goes to OUT_FILE (default bench/realtext_bench.out) as well as
# to the terminal; every compared program writes its output to a file,
# never to /dev/null (GNU grep stops at the first match there).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
report=${2:-bench/realtext_bench.out}
runs=${RUNS:-3}
limit=${TIMEOUT:-120}
rxfind=$build/tools/rxfind/rxfind
before=${BEFORE:-}
[ -x "$rxfind" ] || cmake --build "$build" --target rxfind

tmp=$(mktemp -d /tmp/scandroft-realtext.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
out=$tmp/out
: >"$report"
say() { printf '%s\n' "$*" | tee -a "$report"; }

# corpus NAME DIR GLOB: the files in name order, cut at MAX_MB (default 64)
# on a line end, so that both corpora are of a size and runs stay short.
corpus() {
  find "$2" -name "$3" -type f -print0 | sort -z | python3 -c '
import sys
cap, out = int(sys.argv[1]) * 1048576, bytearray()
for name in sys.stdin.buffer.read().split(b"\0"):
    if name and len(out) < cap:
        out += open(name, "rb").read()
out = out[:cap]
sys.stdout.buffer.write(out[:out.rfind(b"\n") + 1])' "${MAX_MB:-64}" >"$tmp/$1"
}
go_src=/usr/share/go-1.19/src
corpus go.txt "$go_src" '*.go'
corpus include.txt /usr/include '*.h'

# Word lists: identifiers of the corpus (so that some match), sampled with a
# fixed seed, joined with "|".
words() {  # corpus count
  python3 - "$1" "$2" <<'PY'
import random, re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
ids = sorted(set(re.findall(r"\b[A-Za-z_][A-Za-z0-9_]{4,}\b", text)))
random.seed(29)
print("|".join(random.sample(ids, int(sys.argv[2]))))
PY
}

# seconds COMMAND...: wall time, best of $runs; ">limit" when cut, "error"
# when the program refused (grep -P gives up on very long patterns).
seconds() {
  local best="" t0 t1 rc
  for _ in $(seq "$runs"); do
    t0=$(date +%s.%N)
    rc=0
    timeout "$limit" "$@" >"$out" 2>&1 || rc=$?
    t1=$(date +%s.%N)
    [ $rc = 124 ] && { echo ">$limit"; return; }
    [ $rc -gt 1 ] && { echo "error"; return; }
    best=$(python3 -c "t=$t1-$t0; b='$best'; print(f'{t:.3f}' if not b or t<float(b) else b)")
  done
  echo "$best"
}
ratio() { case "$1$2" in *'>'*|*-*|*error*) echo -;; *) python3 -c "print(f'{$1/$2:.2f}')";; esac; }
load() { cut -d' ' -f1 /proc/loadavg; }

have_rg=0
command -v rg >/dev/null && have_rg=1

row() {  # corpus class rg-goal(yes/no) rxfind-options pattern
  local file=$1 class=$2 rg_goal=$3 opts=$4 pattern=$5
  local tr tb=- tg tq=- flags="" verdict=ok
  # grep and rg read line by line: ^ is a line start there anyway.
  [[ $opts == *-i* ]] && flags="-i"
  printf '%s\n' "$pattern" >"$tmp/pattern"
  # shellcheck disable=SC2086
  tr=$(seconds "$rxfind" --window $opts -f "$tmp/pattern" "$file")
  # shellcheck disable=SC2086
  [ -n "$before" ] && tb=$(seconds "$before" --window $opts -f "$tmp/pattern" "$file")
  # shellcheck disable=SC2086
  tg=$(seconds grep -c -P $flags -- "$pattern" "$file")
  # shellcheck disable=SC2086
  [ $have_rg = 1 ] && tq=$(seconds rg -j1 -c $flags -- "$pattern" "$file")
  local rg_ratio gr_ratio
  gr_ratio=$(ratio "$tr" "$tg")
  rg_ratio=$(ratio "$tr" "$tq")
  # A grep -P that refused the pattern or ran out of time cannot be beaten
  # by much; only rxfind failing misses the goal then.
  if [ "$gr_ratio" != - ]; then
    python3 -c "import sys; sys.exit(0 if float('$gr_ratio') <= 2 else 1)" || verdict=MISSED
  elif [[ $tr == error || $tr == '>'* ]]; then
    verdict=MISSED
  fi
  if [ "$rg_goal" = yes ] && [ "$rg_ratio" != - ]; then
    python3 -c "import sys; sys.exit(0 if float('$rg_ratio') <= 2 else 1)" || verdict=MISSED
  fi
  local shown=$pattern
  [ ${#shown} -le 24 ] || shown="${shown:0:18}...(${#pattern})"
  say "$(printf '%-13s %-26s %8s %8s %8s %8s %8s %8s %-6s %s' "$class" "$shown" "$tb" "$tr" "$tg" "$tq" \
    "$gr_ratio" "$rg_ratio" "$verdict" "$(load)")"
}

table() {  # corpus-file name
  local file=$1
  say ""
  say "== $2: $(($(stat -c %s "$file") / 1048576)) MB, $(wc -l <"$file") lines; seconds; $(nproc) cores"
  say "$(printf '%-13s %-26s %8s %8s %8s %8s %8s %8s %-6s %s' class pattern before rxfind grep-P rg-j1 /grep /rg goal \
    load)"
  row "$file" class-literal no "" '\w+_t\s*\*\s*\w+\('
  row "$file" line-start no "-m" '^\s*#\s*define\s+\w+'
  row "$file" bounded-run no "" '\b[A-Z_]{20,}\b'
  row "$file" class-run no "" '[a-z]+_[a-z]+\('
  row "$file" identifiers yes "" "$(words "$file" 200)"
  row "$file" literal-i yes "-i" 'unsigned long'
  row "$file" word yes "" '\bstruct\b'
  row "$file" alternation yes "" 'return|struct|define|import|unsigned|package|static|const|while|error'
  row "$file" words-1000 yes "" "$(words "$file" 1000)"
  row "$file" words-3000 yes "" "$(words "$file" 3000)"
  row "$file" dot-star no "" 'if.*err.*nil'
  row "$file" run-literal no "" '[A-Za-z]+Error'
}

say "realtext_bench $(date -u +%FT%TZ) $(uname -m); rxfind=$rxfind; before=${before:--}; runs=$runs"
# TABLES=0: the cost rows alone.
if [ "${TABLES:-1}" = 1 ]; then
  table "$tmp/go.txt" "Go sources ($go_src)"
  table "$tmp/include.txt" "C headers (/usr/include)"
fi

# ---- cost rows: each was minutes before the required-character check and
# the linear-time compile of lists.
say ""
say "== cost rows (rxfind alone: before, now; seconds, cut at $limit)"
python3 -c "print('x' * 100000)" >"$tmp/x.txt"
cost() {  # label rxfind-args...
  local label=$1
  shift
  local tb=-
  [ -n "$before" ] && tb=$(seconds "$before" "$@")
  say "$(printf '%-44s %8s %8s  %s' "$label" "$tb" "$(seconds "$rxfind" "$@")" "$(load)")"
}
printf '%s\n' '(.*a){20}' >"$tmp/p1"
printf '%s\n' '.*.*=.*;' >"$tmp/p2"
cost '(.*a){20} over 100 KB of x' -f "$tmp/p1" "$tmp/x.txt"
cost '.*.*=.*; over 100 KB of x' -f "$tmp/p2" "$tmp/x.txt"
python3 - "$tmp" <<'PY'
import random, string, sys
random.seed(5)
d = sys.argv[1]
def word():
    return "".join(random.choice(string.ascii_lowercase) for _ in range(random.randint(5, 10)))
ws = [word() for _ in range(100000)]
open(f"{d}/alt20k", "w").write("|".join(ws[:20000]) + "\n")
open(f"{d}/list40k", "w").write("\n".join(ws[:40000]) + "\n")
open(f"{d}/list100k", "w").write("\n".join(ws) + "\n")
open(f"{d}/groups40k", "w").write("(a)" * 40000 + "\n")
PY
echo "some text to search" >"$tmp/small.txt"
cost 'compile: 20,000 alternatives' -f "$tmp/alt20k" "$tmp/small.txt"
cost 'compile: --list of 40,000 words' --list "$tmp/list40k" "$tmp/small.txt"
cost 'compile: --list of 100,000 words' --list "$tmp/list100k" "$tmp/small.txt"
cost 'compile: 40,000 copies of (a)' -f "$tmp/groups40k" "$tmp/small.txt"
# Real words: identifiers of both corpora, each compile a new process (the
# first touch of the memory a list takes is part of its cost).
python3 - "$tmp" <<'PY'
import random, re, sys
d = sys.argv[1]
ids = set()
for name in ("go.txt", "include.txt"):
    text = open(f"{d}/{name}", encoding="utf-8", errors="replace").read()
    ids.update(re.findall(r"\b[A-Za-z_][A-Za-z0-9_]{4,}\b", text))
random.seed(29)
ws = random.sample(sorted(ids), min(100000, len(ids)))
open(f"{d}/ids100k", "w").write("\n".join(ws) + "\n")
open(f"{d}/idsalt100k", "w").write("|".join(ws) + "\n")
PY
cost 'compile: --list of 100,000 identifiers' --list "$tmp/ids100k" "$tmp/small.txt"
cost 'compile: 100,000 identifiers joined with |' -f "$tmp/idsalt100k" "$tmp/small.txt"
say ""
say "written to $report"
