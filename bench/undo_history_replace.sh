#!/usr/bin/env bash
# A one-file replace run by Scandroft from the command line, with a fresh
# undo history and with one of 26 MB (85 actions of 1,050 files), the runs
# of the two kinds taking turns in one session. Prints each run's time and
# the medians.
#
#   bench/undo_history_replace.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
rounds=${2:-9}
cmake --build "$build" -j4 --target Scandroft ScandroftUndoManager >/dev/null
work=$(mktemp -d /tmp/undo-history-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/cfg" "$work/fresh" "$work/big" "$work/tree"
chmod 700 "$work/run"
python3 - "$work/big/history.mxu" <<'PY'
import sys
actions, files = 85, 1050
out = open(sys.argv[1], "w", encoding="utf-8")
out.write('<?xml version="1.0" encoding="UTF-8"?>\n'
          '<mxr:scandroft xmlns:mxr="urn:scandroft:stored-files:3.3" version="3.3">\n'
          '\t<undofile>\n\t\t<maxactionid>%d</maxactionid>\n' % actions)
for a in range(actions, 0, -1):
    out.write('\t\t<undoaction id="%d" actiondate="2024-03-%02dT10:00:00+00:00" undostatus="fully">\n'
              '\t\t\t<fileselection archives="1">\n\t\t\t\t<drive name="/">\n'
              '\t\t\t\t\t<folder name="srv" marked="1" recursemasks="1"/>\n'
              '\t\t\t\t</drive>\n\t\t\t</fileselection>\n'
              '\t\t\t<action actiontype="replace" searchtype="literal" targettype="same" '
              'backuptype="multi name" backupdest="same folder">\n'
              '\t\t\t\t<searchtext>colour</searchtext>\n\t\t\t\t<replacetext>color</replacetext>\n'
              '\t\t\t</action>\n' % (a, a % 28 + 1))
    for f in range(files):
        t = "/srv/projects/archive-%02d/src/module%03d/file%04d.txt" % (a, f // 50, f)
        b = "/srv/projects/archive-%02d/src/module%03d/Backup 1 of file%04d.txt" % (a, f // 50, f)
        out.write('\t\t\t<file targetfile="%s" targetage="2024-03-01T10:00:00+00:00" targetsize="%d" '
                  'backupneeded="1" backupfile="%s" backupage="2024-02-01T09:00:00+00:00" '
                  'backupsize="%d" undostatus="ok"/>\n' % (t, 1000 + f, b, 1001 + f))
    out.write('\t\t</undoaction>\n')
out.write('\t</undofile>\n</mxr:scandroft>\n')
PY
cp "$work/big/history.mxu" "$work/big.orig"
echo "history: $(stat -c %s "$work/big/history.mxu") bytes"
run() {  # $1: history folder
  echo "the colour of it" > "$work/tree/a.txt"
  local start end
  start=$(date +%s.%N)
  XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/cfg" HOME="$work" \
    "$build/bin/Scandroft" -search -literal -searchtext colour -replace -replacetext color \
    -folderrecurse "$work/tree" "$1/history.mxu" -execute -quit >"$work/out" 2>&1 || {
    cat "$work/out"; exit 1; }
  end=$(date +%s.%N)
  # The manager of the run ends with it; the next run starts its own.
  while ls "$work/run/scandroft" 2>/dev/null | grep -qv '\.lock$'; do sleep 0.05; done
  echo "$end - $start" | bc
}
fresh=() big=()
for ((i = 0; i < rounds; i++)); do
  rm -f "$work/fresh/"*
  fresh+=("$(run "$work/fresh")")
  big+=("$(run "$work/big")")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "fresh history: ${fresh[*]}"
echo "26 MB history: ${big[*]}"
f=$(median "${fresh[@]}") b=$(median "${big[@]}")
echo "median fresh $f s, 26 MB $b s, ratio $(echo "scale=2; $b / $f" | bc)"
echo "history now: $(stat -c %s "$work/big/history.mxu") bytes, $(ls -a "$work/big" | grep -vc '^\.\.\?$') files beside"
