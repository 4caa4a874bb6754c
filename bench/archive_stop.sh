#!/usr/bin/env bash
# How soon SIGTERM ends a run that writes a zip archive, from the command
# line: a find copying FILES Go files (6,560 by default) into one archive,
# and a replace of the same files whose backups go into one archive, each
# signalled at AFTER seconds (a list) after its start. Prints the seconds
# from the signal to the program's end, and checks that the archive holds
# nothing or is absent (nothing it had not written went in), and that every
# replaced file is back as it was (its backup never reached the archive).
#
#   bench/archive_stop.sh [BUILD_DIR]
#
# Environment: FILES=N, AFTER="S S ..." (default "1 3 6"), GO=DIR. A signal
# that comes before the run starts ends the program at once (status 143).
#
# Measured on 4,868 Go files (57 MB; load 18-39 on 8 shared cores), seconds
# from SIGTERM to the end, signals at 1-9 s:
#   without the write cancelled (archives written whole, then the end):
#     copy 2.4-4.7 s, replace 1.1-6.3 s
#   with it: copy 0.04-0.23 s, replace 1.2-3.1 s; the replace's time is the
#     put-back of the files it had changed (2,048 of them: 2.8 s), each a
#     rename over a new content already flushed, which this loaded disk
#     frees at about 1.3 ms a file.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/cli_bench_prelude.sh
cli_bench_start archive-stop 6560 "${1:-build}"
after=${AFTER:-1 3 6}
cp -r "$work/src" "$work/pristine"

# signalled LABEL SECONDS COMMAND...: runs it, SIGTERM after SECONDS, and
# prints the time from the signal to its end (or that it ended first).
signalled() {
  local label=$1 wait=$2
  shift 2
  "$@" > "$work/out" 2> "$work/err" &
  local pid=$!
  sleep "$wait"
  local sent
  sent=$(date +%s.%N)
  if ! kill -TERM "$pid" 2> /dev/null; then
    wait "$pid" || true
    echo "  $label at $wait s: ended before the signal"
    return
  fi
  local code=0
  wait "$pid" || code=$?
  echo "  $label at $wait s: ended $(echo "$(date +%s.%N) - $sent" | bc | xargs printf '%.2f') s after SIGTERM (status $code)"
}

status=0
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $i files of $go ($(du -sb "$work/src" | cut -f1) bytes)"
for wait in $after; do
  rm -f "$work/copies.zip"
  signalled copy "$wait" "$program" -find -searchtext func -literal -target 1 2 "$work/copies.zip" \
    -backup 0 -folder "$work/src" -execute -quit
  if [ -e "$work/copies.zip" ] && [ "$(unzip -Z1 "$work/copies.zip" 2> /dev/null | wc -l)" != "$i" ]; then
    echo "  copy: the archive holds part of the run"; status=1
  fi
  rm -rf "$work/bak.zip" "$work/src"
  cp -r "$work/pristine" "$work/src"
  signalled replace "$wait" "$program" -replace -searchtext func -replacetext FUNC -literal \
    -backup 5 3 "$work/bak.zip" -folder "$work/src" -execute -quit
  if [ -e "$work/bak.zip" ]; then
    [ "$(unzip -Z1 "$work/bak.zip" | wc -l)" = "$i" ] || { echo "  replace: the archive holds part of the run"; status=1; }
  elif ! diff -r -q "$work/pristine" "$work/src" > /dev/null; then
    echo "  replace: files changed without their backups in the archive"; status=1
  fi
done
exit $status
