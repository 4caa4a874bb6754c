#!/usr/bin/env bash
# Replace in place (tools/runaction --mode execute, needle -> pin, target
# "same") against find ... -exec sed -i, on fresh copies of one folder of
# the seeded tree (2,000 files), made outside the timings. Each round runs
# every program once, in turn, so a busy machine weighs on all alike; an
# older runaction given as OLD runs in the same rounds.
#
#   bench/replace_vs_sed.sh [BUILD_DIR] [OLD_RUNACTION]
#
# Environment: TREE=DIR reuses a generated tree (bench/make_tree.py),
# ROUNDS=N (default 5), BACKUP=NAME the backup type ("none"; "single bak"
# makes a hard-linked backup of each file). Prints each round and the
# medians; the plain-text files must come out as sed's, without temporary
# files left.
set -euo pipefail
cd "$(dirname "$0")/.."
here=$PWD
build=${1:-build}
old=${2:-}
runaction=$build/tools/runaction/runaction
writer=$build/bench/write_action
[ -x "$runaction" ] && [ -x "$writer" ] || cmake --build "$build" -j3 --target runaction write_action
rounds=${ROUNDS:-5}
backup=${BACKUP:-none}

work=$(mktemp -d /tmp/scandroft-replace-sed.XXXXXX)
trap 'rm -rf "$work"' EXIT
tree=${TREE:-$work/tree}
[ -d "$tree" ] || python3 "$here/bench/make_tree.py" "$tree" --files 20000 --seed 1
part=$tree/d000
"$writer" "$work/replace.mxa" --action replace --type literal --search needle --replace pin --case \
  --target same --backup "$backup"

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }

# fresh NAME: a new copy of the folder at $work/NAME, on disk before timing.
fresh() {
  rm -rf "${work:?}/$1"
  cp -a "$part" "$work/$1"
  sync
}

status=0
names=(new) ; [ -n "$old" ] && names+=(old)
declare -A times
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $(find "$part" -type f | wc -l) files, backup: $backup"
for round in $(seq "$rounds"); do
  line="  round $round:"
  for name in "${names[@]}"; do
    program=$runaction
    [ "$name" = old ] && program=$old
    fresh "$name"
    /usr/bin/time -f %e -o "$work/time" "$program" --mode execute "$work/replace.mxa" "$work/$name" \
      > "$work/$name.out" 2> "$work/$name.err" || status=1
    times[$name]+="$(tail -n 1 "$work/time") "
    line+=" runaction $name $(tail -n 1 "$work/time") s,"
  done
  fresh sed
  /usr/bin/time -f %e -o "$work/time" find "$work/sed" -type f -name 'file*.txt' \
    -exec sed -i 's/needle/pin/g' {} + > "$work/sed.out"
  times[sed]+="$(tail -n 1 "$work/time") "
  echo "$line sed -i $(tail -n 1 "$work/time") s"
done
t_sed=$(median ${times[sed]})
for name in "${names[@]}"; do
  t=$(median ${times[$name]})
  echo "  median runaction $name: $t s, x$(awk -v a="$t" -v b="$t_sed" 'BEGIN {printf "%.2f", a / (b > 0 ? b : 0.001)}') of sed -i ($t_sed s)"
  if ! diff -r -x 'wide*' -x 'blob*' -x '*.bak' "$work/$name" "$work/sed" > "$work/diff"; then
    echo "  runaction $name DIFFERS from sed -i:"
    head -n 10 "$work/diff" | sed 's/^/    /'
    status=1
  fi
  left=$(find "$work/$name" -name '*.Scandroft~Temp~*' | wc -l)
  [ "$left" -eq 0 ] || { echo "  runaction $name left $left temporary files"; status=1; }
done
echo "  (load now $(cut -d' ' -f1-3 /proc/loadavg))"
exit "$status"
