#!/usr/bin/env bash
# Our schemes colouring real source text: time and peak memory.
#
#   bench/scheme_colour.sh [BUILD_DIR]
#
# Joins the C and C++ headers under /usr/include into a 50 MB file in /tmp
# (and its first 19 MB into another), then colours: the 50 MB whole with the
# line-restartable Shell and INI schemes, the 50 MB with C++ (at or above
# the size cutoff: nothing is coloured), and the 19 MB with C++ on the
# parser thread. For scale, grep -c and rg -c -j1 count the lines holding a
# comment or string mark in the same file (LC_ALL=C, file in the page
# cache; their counts go to the terminal). Removes the files afterwards
# (KEEP=1 keeps them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/bench/scheme_colour
[ -x "$program" ] || cmake --build "$build" --target scheme_colour
schemes=editor_controls/schemes/files

files=()
[ -n "${KEEP:-}" ] || trap 'rm -f "${files[@]}"' EXIT
big=$(mktemp /tmp/scandroft-headers50.XXXXXX)
part=$(mktemp /tmp/scandroft-headers19.XXXXXX)
files+=("$big" "$part")
# head stops reading after 50 MB, so the writers end on a broken pipe.
{ find /usr/include -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.hh' \) -print0 |
    sort -z | xargs -0 cat || true; } | head -c 50000000 > "$big"
head -c 19000000 "$big" > "$part"
cat "$big" "$part" > /dev/null  # into the page cache

load() { cut -d' ' -f1-3 /proc/loadavg; }
timed() {  # wall time of a command; its output is shown
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk "BEGIN {printf \"  %.3f s\n\", $end - $start}"
}

echo "== $(stat -c %s "$big") bytes of headers; load: $(load)"
"$program" "$schemes/Shell.vxcscs" "$big"
"$program" "$schemes/INI.vxcscs" "$big"
"$program" "$schemes/C++.vxcscs" "$big"
echo "== $(stat -c %s "$part") bytes; load: $(load)"
"$program" "$schemes/C++.vxcscs" "$part" --background
"$program" "$schemes/C++.vxcscs" "$part"
echo "== for scale, lines with a comment or string mark in the 50 MB; load: $(load)"
echo "grep -c"; LC_ALL=C timed grep -c -E '//|/\*|"' "$big"
if command -v rg > /dev/null; then
  echo "rg -c -j1"; LC_ALL=C timed rg -c -j1 '//|/\*|"' "$big"
fi
