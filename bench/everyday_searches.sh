#!/usr/bin/env bash
# Everyday searches through the real path (Scandroft -preview -save FILE
# -quit, page cache warm) over the Go tree and /usr/include, each row against
# grep -P (one thread, as grep always is) and rg -j1 in the same rounds.
#
#   bench/everyday_searches.sh [BUILD_DIR] [OUT_FILE]
#
# Per row and round, in turn: the program with a listing, the program quick
# (-quick: counts only), grep -P -rn and rg -j1 -n; every output goes to a
# file, never to /dev/null (GNU grep stops at its first match there). The
# table gives the medians of ROUNDS rounds (default 5) of wall time and of
# processor time (user + system, steadier on a busy machine), and the ratios
# of the listing run to grep -P, to rg and to the quick run. Goals: every row
# at or below grep -P and within 1.5x of rg -j1; a listing at most 1.2x the
# quick run.
#
# Counts: the quick run's per-file counts must equal rg --count-matches (the
# number of lines rg -o prints) on every file but those the two read
# differently by design (binary, not UTF-8, symbolic links; see left_out),
# whose number is shown. A row whose counts differ is marked and makes the
# script exit 1. rg runs without --hidden: the program skips dot-files too.
#
# The last row is start-up: a search over a folder of one small file that
# finds nothing, against rg; with the number of shared libraries the program
# loads before main (ldd).
#
# Environment: ROUNDS=N, GO=DIR (default /usr/share/go-1.19/src),
# INCLUDE=DIR (default /usr/include), ROWS=REGEX runs only the rows whose
# name matches, TIMEOUT=SECONDS cuts one run (default 120).
set -euo pipefail
cd "$(dirname "$0")/.."
report=${2:-}
rounds=${ROUNDS:-5}
limit=${TIMEOUT:-120}
go=${GO:-/usr/share/go-1.19/src}
include=${INCLUDE:-/usr/include}
only=${ROWS:-.}
for tool in rg grep /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done

. bench/cli_bench_prelude.sh
cli_bench_program "${1:-build}"
cli_bench_home everyday
export LC_ALL=C.UTF-8
if [ -n "$report" ]; then : >"$report"; fi

# tree|name|case (c: sensitive, i: insensitive)|pattern
rows=(
  "go|date|c|\\d{4}-\\d{2}-\\d{2}"
  "go|ignore-case literal|i|error"
  "go|word nil|c|\\bnil\\b"
  "go|class run|c|[0-9]+\\.[0-9]+"
  "go|line-anchored|c|^\\s*if err != nil \\{\$"
  "go|upper-case letters|c|\\p{Lu}"
  "go|identifiers|c|\\b[A-Za-z_]\\w*\\b"
  "include|upper-case letters|c|\\p{Lu}"
  "include|identifiers|c|\\b[A-Za-z_]\\w*\\b"
)

# timed KEY OUT COMMAND...: one run, its output in OUT; adds the wall and
# processor seconds to wall[KEY] and cpu[KEY]. The page cache is written out
# first, untimed: our -save flushes its file (fsync), and on ext4 that waits
# for every dirty page before it, such as the peers' 140 MB outputs.
timed() {
  local key=$1 out=$2
  shift 2
  sync
  /usr/bin/time -f '%e %U %S' -o "$work/time" timeout -k 5 "$limit" "$@" >"$out" 2>"$work/stderr" || true
  read -r w u s < <(tail -n 1 "$work/time")
  wall[$key]+="$w "
  cpu[$key]+="$(awk -v u="$u" -v s="$s" 'BEGIN {print u + s}') "
}

# Files left out of the count check, per tree: those holding a NUL byte
# (rg stops reading there), those that are no valid UTF-8 (rg matches no
# class on an invalid byte, the program reads it as the character of its
# value) and symbolic links (rg does not follow them, the program does).
left_out() {
  python3 - "$1" >"$2" <<'PY'
import os, sys
for top, dirs, files in os.walk(sys.argv[1]):
    for name in files:
        path = os.path.join(top, name)
        try:
            if os.path.islink(path):
                print(path)
                continue
            data = open(path, "rb").read()
        except OSError:
            continue
        try:
            data.decode("utf-8")
            if b"\0" in data:
                print(path)
        except UnicodeDecodeError:
            print(path)
PY
}
left_out "$go" "$work/go.left"
left_out "$include" "$work/include.left"

# count_check TREE CASE PATTERN TREENAME: "equal" or what differs; per-file counts of
# the last quick run against rg.
count_check() {
  local tree=$1 case=$2 pattern=$3 icase=()
  [ "$case" = i ] && icase=(-i)
  rg -j1 --no-ignore --no-messages --count-matches "${icase[@]}" -e "$pattern" "$tree" \
    >"$work/rg.counts" 2>/dev/null || true
  # The listing of a quick run: "path:count" per file, errors as "path: text".
  grep -E ':[0-9]+$' "$work/quick.txt" | grep -v '::' >"$work/ours.counts" || true
  python3 - "$work/ours.counts" "$work/rg.counts" "$work/$4.left" <<'PY'
import sys
def counts(name):
    d = {}
    for line in open(name, encoding="utf-8", errors="surrogateescape"):
        path, _, n = line.rstrip("\n").rpartition(":")
        d[path] = int(n)
    return d
ours, theirs = counts(sys.argv[1]), counts(sys.argv[2])
left = set(l.rstrip("\n") for l in open(sys.argv[3], encoding="utf-8", errors="surrogateescape"))
paths = (set(ours) | set(theirs)) - left
bad = sorted(p for p in paths if ours.get(p, 0) != theirs.get(p, 0))
total = sum(ours.get(p, 0) for p in paths)
# The program's classes follow Unicode 4.0.0, rg's a newer version: a
# letter added since (U+037F) counts for one only. Such files are named,
# not failed; a difference in a file of ASCII text is.
def ascii_only(path):
    try:
        return max(open(path, "rb").read(), default=0) < 0x80
    except OSError:
        return True
hard = [p for p in bad if ascii_only(p)]
if hard:
    p = hard[0]
    print(f"DIFFER in {len(hard)} files, e.g. {p}: {ours.get(p, 0)} against rg {theirs.get(p, 0)}")
elif bad:
    p = bad[0]
    print(f"equal but in {len(bad)} files with characters of later Unicode versions, e.g. {p}: "
          f"{ours.get(p, 0)} against rg {theirs.get(p, 0)} ({total} matches; {len(left)} files left out)")
else:
    print(f"equal ({total} matches; {len(left)} files left out)")
PY
}

say "load: $(cut -d' ' -f1-3 /proc/loadavg); $rounds rounds; medians; wall s (cpu s)"
say "$(printf '%-8s %-20s %14s %14s %14s %14s %15s %15s %12s  %s' tree row listing quick 'grep -P' 'rg -j1' \
  '/grep wall(cpu)' '/rg wall(cpu)' '/quick cpu' counts)"
status=0
for row in "${rows[@]}"; do
  IFS='|' read -r treename name case pattern <<<"$row"
  [[ "$treename $name" =~ $only ]] || continue
  tree=$go
  [ "$treename" = include ] && tree=$include
  optcase=1 icase=()
  if [ "$case" = i ]; then optcase=0 icase=(-i); fi
  ours=("$program" -search -regex -optcase "$optcase" -searchtext "$pattern" -folderrecurse "$tree")
  unset wall cpu mw mc
  declare -A wall cpu mw mc
  for round in $(seq 0 "$rounds"); do
    # Round 0 warms the cache and is not counted.
    [ "$round" = 0 ] && k=warm || k=$round
    timed "listing$k" "$work/listing.out" "${ours[@]}" -preview -save "$work/listing.txt" -quit
    timed "quick$k" "$work/quick.out" "${ours[@]}" -quick -save "$work/quick.txt" -quit
    timed "grep$k" "$work/grep.out" grep -P -rn "${icase[@]}" -e "$pattern" "$tree"
    timed "rg$k" "$work/rg.out" rg -j1 -n --no-ignore --no-messages "${icase[@]}" -e "$pattern" "$tree"
  done
  for tool in listing quick grep rg; do
    ws=() cs=()
    for round in $(seq 1 "$rounds"); do
      ws+=(${wall[$tool$round]})
      cs+=(${cpu[$tool$round]})
    done
    mw[$tool]=$(median "${ws[@]}")
    mc[$tool]=$(median "${cs[@]}")
  done
  check=$(count_check "$tree" "$case" "$pattern" "$treename")
  [[ $check == equal* ]] || status=1
  say "$(awk -v t="$treename" -v n="$name" \
    -v lw="${mw[listing]}" -v lc="${mc[listing]}" -v qw="${mw[quick]}" -v qc="${mc[quick]}" \
    -v gw="${mw[grep]}" -v gc="${mc[grep]}" -v rw="${mw[rg]}" -v rc="${mc[rg]}" -v k="$check" 'BEGIN {
      printf "%-8s %-20s %6.2f (%5.2f) %6.2f (%5.2f) %6.2f (%5.2f) %6.2f (%5.2f) %6.2f (%5.2f)  %6.2f (%5.2f) %12.2f  %s\n",
        t, n, lw, lc, qw, qc, gw, gc, rw, rc, lw / (gw ? gw : 0.01), lc / (gc ? gc : 0.01),
        lw / (rw ? rw : 0.01), lc / (rc ? rc : 0.01), lc / (qc ? qc : 0.01), k }')"
  say "         /$pattern/: $(head -n 1 "$work/listing.out"); listing $(wc -l <"$work/listing.txt") lines"
done

# Start-up: nothing to find in one small file.
if [[ "start-up" =~ $only ]]; then
  mkdir -p "$work/one"
  echo "nothing here" >"$work/one/a.txt"
  unset wall cpu
  declare -A wall cpu
  for round in $(seq 0 "$rounds"); do
    [ "$round" = 0 ] && k=warm || k=$round
    timed "ours$k" "$work/ours.out" "$program" -search -literal -searchtext absent -folderrecurse "$work/one" \
      -preview -save "$work/one.txt" -quit
    timed "rg$k" "$work/rg.out" rg -j1 -n --no-ignore absent "$work/one"
  done
  ws=() rs=()
  for round in $(seq 1 "$rounds"); do
    ws+=(${wall[ours$round]})
    rs+=(${wall[rg$round]})
  done
  libs=$(ldd "$program" | wc -l)
  qt=$(ldd "$program" | grep -c 'libQt' || true)
  say "$(awk -v o="$(median "${ws[@]}")" -v r="$(median "${rs[@]}")" -v l="$libs" -v q="$qt" 'BEGIN {
    printf "start-up: a run that finds nothing %.3f s, rg -j1 %.3f s (x%.1f); %d shared libraries before main, %d of Qt\n",
      o, r, o / (r ? r : 0.001), l, q }')"
fi
say "(load now $(cut -d' ' -f1-3 /proc/loadavg))"
exit "$status"
