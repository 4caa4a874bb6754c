#!/usr/bin/env bash
# matchpart (a main part compiled as a run does) against grep and rg -j1,
# each printing the byte offset of every match, over real text (the C
# headers of /usr/include, 16 MB) and over the Go source tree's .go files.
#
#   bench/matchpart_vs_grep.sh [BUILD_DIR]
#
# Searches the literal "struct" typed as plain text and typed as a regex
# (which compiles to the same plain search), best of three runs each, the
# outputs kept in files (grep stops at its first match when it writes to
# /dev/null); the match counts must agree. Prints seconds and counts.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/tools/matchpart/matchpart
[ -x "$program" ] || cmake --build "$build" --target matchpart
work=$(mktemp -d /tmp/scandroft-matchpart.XXXXXX)
trap 'rm -rf "$work"' EXIT

find /usr/include -name '*.h' -type f | LC_ALL=C sort | xargs cat 2>/dev/null | head -c 16000000 > "$work/headers.txt" || true
if [ -d /usr/share/go-1.19/src ]; then
  find /usr/share/go-1.19/src -name '*.go' -type f | LC_ALL=C sort | xargs cat 2>/dev/null | head -c 16000000 > "$work/go.txt" || true
fi

best() {  # best wall time of three runs of "$@", output to $work/out
  local best=999999 t
  for _ in 1 2 3; do
    t=$( { /usr/bin/time -f %e "$@" > "$work/out"; } 2>&1 )
    best=$(python3 -c "print(min($best, $t))")
  done
  echo "$best"
}

for text in "$work"/*.txt; do
  echo "$(basename "$text") ($(stat -c %s "$text") bytes), load: $(cut -d' ' -f1-3 /proc/loadavg)"
  for form in "literal" "regex"; do
    t=$(best "$program" --type "$form" -c --search struct "$text")
    echo "  matchpart --type $form: ${t}s, $(wc -l < "$work/out") matches"
  done
  t=$(best env LC_ALL=C grep -o -b -F struct "$text")
  echo "  grep -o -b -F:          ${t}s, $(wc -l < "$work/out") matches"
  if command -v rg >/dev/null; then
    t=$(best rg -j1 -o -b -F struct "$text")
    echo "  rg -j1 -o -b -F:        ${t}s, $(wc -l < "$work/out") matches"
  fi
done
