#!/usr/bin/env bash
# Searches of the program run from the command line over the Go tree
# against rg -j1 (one thread, as the program searches), in the same rounds:
# each search once with a listing (-preview -save FILE) against rg -n into
# a file, and once counting only (-quick) against rg --count-matches. The
# program's summary line and rg's counts are printed side by side, so a
# difference in what was found shows with the times.
#
#   bench/timing.sh [BUILD_DIR]
#
# Environment: ROUNDS=N (default 3), GO=DIR (default the Go 1.19 tree).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$(realpath "$build")/bin/Scandroft
[ -x "$program" ] || cmake --build "$build" -j4 --target Scandroft ScandroftUndoManager
rounds=${ROUNDS:-3}
go=${GO:-/usr/share/go-1.19/src}
command -v rg >/dev/null || { echo "rg is not installed"; exit 1; }

work=$(mktemp -d /tmp/scandroft-timing.XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/home
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -m 700 -p "$HOME"
export LC_ALL=C.UTF-8

# name, program options, rg options (rg sees every file, as the program does)
searches=(
  'exported|-regex -optcase 1 -searchtext \w+Exported|\w+Exported'
  'phi|-literal -optcase 1 -searchtext Φ|-F Φ'
  'func|-regex -optcase 1 -searchtext ^func\s|^func\s'
)
rg_common=(-j1 --no-ignore --hidden --no-messages)

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
# timed OUT ERR COMMAND...: the command's output goes to its files, the
# seconds to standard output.
timed() {
  local out=$1 err=$2
  shift 2
  /usr/bin/time -f %e -o "$work/time" "$@" > "$out" 2> "$err" || true
  tail -n 1 "$work/time"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); $(find "$go" -type f | wc -l) files in $go"
declare -A times
for entry in "${searches[@]}"; do
  IFS='|' read -r name ours theirs <<< "$entry"
  read -r -a ours_args <<< "$ours"
  read -r -a theirs_args <<< "$theirs"
  for round in $(seq "$rounds"); do
    t=$(timed "$work/ours.out" "$work/ours.err" \
      "$program" -search "${ours_args[@]}" -folderrecurse "$go" -preview -save "$work/list.txt" utf8)
    times[$name-listing]+="$t "
    t=$(timed "$work/rg.txt" "$work/rg.err" rg "${rg_common[@]}" -n "${theirs_args[@]}" "$go")
    times[$name-rg-n]+="$t "
    t=$(timed "$work/quick.out" "$work/quick.err" "$program" -search "${ours_args[@]}" -folderrecurse "$go" -quick)
    times[$name-quick]+="$t "
    t=$(timed "$work/rg-count.txt" "$work/rg-count.err" rg "${rg_common[@]}" --count-matches "${theirs_args[@]}" "$go")
    times[$name-rg-count]+="$t "
  done
  rg_matches=$(awk -F: '{s += $NF} END {print s + 0}' "$work/rg-count.txt")
  rg_files=$(wc -l < "$work/rg-count.txt")
  echo "$name: listing $(median ${times[$name-listing]}) s, rg -n $(median ${times[$name-rg-n]}) s;" \
    "quick $(median ${times[$name-quick]}) s, rg --count-matches $(median ${times[$name-rg-count]}) s"
  echo "  program: $(cat "$work/quick.out"); listing $(wc -l < "$work/list.txt") lines"
  echo "  rg:      $rg_files files with matches, $rg_matches matches; rg -n $(wc -l < "$work/rg.txt") lines"
  if [ -s "$work/quick.err" ]; then
    echo "  the program said:"; head -n 5 "$work/quick.err" | sed 's/^/    /'
  fi
done
echo "  (load now $(cut -d' ' -f1-3 /proc/loadavg))"
