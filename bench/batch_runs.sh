#!/usr/bin/env bash
# The program run from the command line: a replace over FILES files (600 by
# default, copied from the Go tree) with every backup put into one zip
# archive, against the same replace with ".bak" backups beside the files,
# in the same rounds. Each round starts from fresh copies made outside the
# timings. Checks that both runs change the files alike, that the archive
# passes unzip -t and holds one member per changed file.
#
#   bench/batch_runs.sh [BUILD_DIR]
#
# Environment: FILES=N, ROUNDS=N (default 3), GO=DIR (the Go tree).
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/cli_bench_prelude.sh
cli_bench_start batch-runs 600 "${1:-build}"

fresh() {
  rm -rf "${work:?}/$1"
  cp -a "$work/src" "$work/$1"
  sync
}

status=0
declare -A times
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $i files of $go, replace func -> fnc"
for round in $(seq "$rounds"); do
  line="  round $round:"
  for kind in bak zip; do
    fresh "$kind"
    rm -f "$work/backups.zip"
    backup=(-backup 1 0)
    [ "$kind" = zip ] && backup=(-backup 1 3 "$work/backups.zip")
    /usr/bin/time -f %e -o "$work/time" "$program" -replace -searchtext func -replacetext fnc -literal \
      -optcase 1 "${backup[@]}" -folder "$work/$kind" -execute -quit > "$work/$kind.out" 2> "$work/$kind.err" ||
      { echo "  $kind run failed: $(head -c 300 "$work/$kind.err")"; status=1; }
    times[$kind]+="$(tail -n 1 "$work/time") "
    line+=" $kind $(tail -n 1 "$work/time") s ($(cat "$work/$kind.out")),"
  done
  echo "$line"
  if ! diff -rq -x '*.bak' "$work/bak" "$work/zip" > "$work/diff"; then
    echo "  the two runs DIFFER:"; head -n 5 "$work/diff" | sed 's/^/    /'; status=1
  fi
  unzip -tq "$work/backups.zip" > "$work/unzip" 2>&1 || { echo "  unzip -t FAILED: $(head -n 3 "$work/unzip")"; status=1; }
  members=$(unzip -Z1 "$work/backups.zip" | wc -l)
  baks=$(find "$work/bak" -name '*.bak' | wc -l)
  [ "$members" -eq "$baks" ] || { echo "  $members members against $baks .bak files"; status=1; }
  left=$(find "$work" -maxdepth 1 -name '.backups.zip.*' | wc -l)
  [ "$left" -eq 0 ] || { echo "  $left waiting copies left beside the archive"; status=1; }
done
t_bak=$(median ${times[bak]})
t_zip=$(median ${times[zip]})
echo "  median: .bak $t_bak s, zip archive $t_zip s, x$(awk -v a="$t_zip" -v b="$t_bak" \
  'BEGIN {printf "%.2f", a / (b > 0 ? b : 0.001)}')"
echo "  (load now $(cut -d' ' -f1-3 /proc/loadavg))"
exit "$status"
