#!/usr/bin/env bash
# The per-file cost of a run: generated trees of 50,000, 100,000 and 200,000
# small files (bench/small_files_tree.py, kept in /tmp between runs, never
# committed), a quick literal and a quick regex through the real path
# (Scandroft ... -quick -save FILE -quit) against rg -j1 and grep -r in the
# same rounds; wall time and peak RSS (/usr/bin/time) of each. A last row
# searches the Go tree for the quoted-string regex "[^"\n]*" against grep -rP.
#
#   bench/many_small_files.sh [BUILD_DIR] [OUT_FILE]
#
# Every program writes its output to a file, never to /dev/null (GNU grep
# stops at its first match there). The table gives medians of ROUNDS rounds
# (default 3) after an untimed round that warms the page cache, and the
# ratios to rg -j1. Goals: 200,000 files within 1.2x rg -j1; a quick run's
# peak RSS under 20 MB + 0.1 KB per file.
#
# Environment: ROUNDS=N, SIZES="50000 100000 200000", TREES=DIR (default
# /tmp/scandroft-small-trees), GO=DIR (default /usr/share/go-1.19/src),
# ROWS=REGEX runs only the rows whose name matches.
set -euo pipefail
cd "$(dirname "$0")/.."
report=${2:-}
rounds=${ROUNDS:-3}
sizes=${SIZES:-50000 100000 200000}
trees=${TREES:-/tmp/scandroft-small-trees}
go=${GO:-/usr/share/go-1.19/src}
only=${ROWS:-.}
for tool in rg grep python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 1; }
done

. bench/cli_bench_prelude.sh
cli_bench_program "${1:-build}"
cli_bench_home many-files
export LC_ALL=C.UTF-8
if [ -n "$report" ]; then : >"$report"; fi

# timed KEY COMMAND...: one run, its output in $work/KEY.out; adds wall
# seconds and peak RSS (KB) to wall[KEY] and rss[KEY].
timed() {
  local key=$1
  shift
  /usr/bin/time -f '%e %M' -o "$work/time" "$@" >"$work/$key.out" 2>"$work/stderr" || true
  read -r w m < <(tail -n 1 "$work/time")
  wall[$key]+="$w "
  rss[$key]+="$m "
}

# row NAME TREE FILES PATTERN REGEX(0/1) PEER: the program quick, rg -j1
# and the peer (grep -r, or grep -rP for a regex).
row() {
  local name=$1 tree=$2 count=$3 pattern=$4 regex=$5
  [[ "$name" =~ $only ]] || return 0
  local ours=("$program" -search -optcase 1 -searchtext "$pattern" -folderrecurse "$tree" -quick
              -save "$work/ours.txt" -quit)
  local peer=(grep -rn -e "$pattern" "$tree") peername="grep -r"
  if [ "$regex" = 1 ]; then
    ours=("${ours[0]}" -regex "${ours[@]:1}")
    peer=(grep -rnP -e "$pattern" "$tree") peername="grep -rP"
  fi
  unset wall rss
  declare -gA wall rss
  for round in $(seq 0 "$rounds"); do
    [ "$round" = 0 ] && k=warm || k=$round
    timed "ours$k" "${ours[@]}"
    timed "rg$k" rg -j1 -n --no-ignore --no-messages -e "$pattern" "$tree"
    timed "peer$k" "${peer[@]}"
  done
  local -A mw mm
  for tool in ours rg peer; do
    local ws=() ms=()
    for round in $(seq 1 "$rounds"); do
      ws+=(${wall[$tool$round]})
      ms+=(${rss[$tool$round]})
    done
    mw[$tool]=$(median "${ws[@]}")
    mm[$tool]=$(median "${ms[@]}")
  done
  # Files with matches, each way: a run that finds less is no faster run.
  local found rgfound
  found=$(grep -cE ':[1-9][0-9]*$' "$work/ours.txt" || true)
  rgfound=$(cut -d: -f1 "$work/rg$rounds.out" 2>/dev/null | sort -u | wc -l)
  say "$(awk -v n="${name//\\/\\\\}" -v c="$count" -v pn="$peername" -v ow="${mw[ours]}" -v om="${mm[ours]}" \
    -v rw="${mw[rg]}" -v rm="${mm[rg]}" -v pw="${mw[peer]}" -v pm="${mm[peer]}" -v f="$found" -v g="$rgfound" 'BEGIN {
      goal = c ? sprintf("%.1f", 20 + 0.1 * c / 1000) : "-"
      printf "%-26s %8s %7.2f %7.2f %7.2f %-8s %6.2fx %6.2fx  %7.1f %6.1f %6.1f %7s  %s/%s\n",
        n, c ? c : "-", ow, rw, pw, pn, ow / (rw ? rw : 0.01), ow / (pw ? pw : 0.01),
        om / 1024, rm / 1024, pm / 1024, goal, f, g }')"
}

say "$(printf '%-26s %8s %7s %7s %7s %-8s %7s %7s  %7s %6s %6s %7s  %s' row files ours rg-j1 peer peer \
  /rg /peer 'MB ours' rg peer 'MB goal' 'files found ours/rg')"
for n in $sizes; do
  tree=$trees/$n
  python3 bench/small_files_tree.py "$tree" --files "$n"
  row "literal $n" "$tree" "$n" needle_text 0
  row "regex $n" "$tree" "$n" 'need[a-z]+_t[a-z]+' 1
done
if [ -d "$go" ]; then
  row 'go "[^"\n]*"' "$go" 0 '"[^"\n]*"' 1
fi
