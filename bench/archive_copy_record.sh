#!/usr/bin/env bash
# The program run from the command line: a find that copies FILES files (2,000
# by default, from the Go tree) into one zip archive, with its undo record
# handed to the undo manager, against the same find copying into a folder,
# and `zip -q -r` over the same files, in the same rounds. Each round starts
# without the archive and the folder. Checks that the archive passes
# unzip -t and holds one member per file, and that the history (with its
# journal) records every member with its size.
#
#   bench/archive_copy_record.sh [BUILD_DIR]
#
# Environment: FILES=N, ROUNDS=N (default 3), GO=DIR (the Go tree).
#
# Measured in one session (2,000 files, 28 MB; load 22-24 on 8 shared cores),
# median of 3 rounds:
#   before (each member's size and date read by opening its archive again):
#     archive 39.4 s, folder 20.0 s, zip -q -r 1.95 s
#   after (each archive opened and indexed once per run):
#     archive  3.6 s, folder 24.0 s, zip -q -r 1.52 s
# Single runs the same hour: archive 24.5 s before, 2.2 s after.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/cli_bench_prelude.sh
cli_bench_start archive-copy 2000 "${1:-build}"

timed() {  # KIND COMMAND...: appends the wall time to times[KIND]
  local kind=$1
  shift
  /usr/bin/time -f %e -o "$work/time" "$@" > "$work/$kind.out" 2> "$work/$kind.err" ||
    { echo "  $kind failed: $(head -c 300 "$work/$kind.err")"; status=1; }
  times[$kind]+="$(tail -n 1 "$work/time") "
  line+=" $kind $(tail -n 1 "$work/time") s,"
}

status=0
declare -A times
echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $i files of $go ($(du -sb "$work/src" | cut -f1) bytes)"
for round in $(seq "$rounds"); do
  rm -rf "$work/copies.zip" "$work/copies" "$work/peer.zip"
  mkdir -p "$work/copies"
  sync
  line="  round $round:"
  timed archive "$program" -find -searchtext func -literal -target 1 2 "$work/copies.zip" \
    -folder "$work/src" -execute
  timed folder "$program" -find -searchtext func -literal -target 1 0 "$work/copies" \
    -folder "$work/src" -execute
  timed zip sh -c "cd '$work/src' && zip -q -r '$work/peer.zip' ."
  echo "$line"
done

members=$(unzip -Z1 "$work/copies.zip" | grep -vc '/$' || true)
unzip -tqq "$work/copies.zip" || { echo "archive BROKEN"; status=1; }
[ "$members" = "$i" ] || { echo "archive holds $members members, not $i"; status=1; }
[ "$(find "$work/copies" -type f | wc -l)" = "$i" ] || { echo "folder copies missing"; status=1; }
# The history with its journal: every member recorded, with its size.
python3 - "$HOME" "$work/copies.zip" <<'PY' || status=1
import glob, html, re, sys, zipfile
home, archive = sys.argv[1], sys.argv[2]
sizes = {m.filename: m.file_size for m in zipfile.ZipFile(archive).infolist()}
pattern = re.compile(r'targetfile="%s::([^"]*)" targetage="[^"]*" targetsize="(\d+)"' % re.escape(archive))
recorded, wrong = set(), 0
for name in glob.glob(home + "/*.mxu") + glob.glob(home + "/.*.journal"):
    for member, size in pattern.findall(open(name, encoding="utf-8", errors="replace").read()):
        member = html.unescape(member)
        recorded.add(member)
        wrong += int(size) != sizes.get(member, -1)
if recorded != set(sizes) or wrong:
    print("undo records: %d of %d members, %d wrong sizes" % (len(recorded & set(sizes)), len(sizes), wrong))
    sys.exit(1)
print("undo records: all %d members, sizes as the archive holds them" % len(sizes))
PY
for kind in archive folder zip; do
  # shellcheck disable=SC2086
  printf '%-8s median %6.2f s\n' "$kind" "$(median ${times[$kind]})"
done
exit $status
