#!/usr/bin/env bash
# FindText against grep -F on the same file.
#
#   bench/findtext_vs_grep.sh [BUILD_DIR] [SIZE_MB]
#
# Writes a UTF-8 text file of SIZE_MB megabytes (default 100) into /tmp:
# lines of random lower-case words with an accented letter now and then and
# the literal "scandroft" planted on one line in about 5,000. Then times
# bench/findtext_count (FindText over the file read into memory) and
# `grep -F -c` (LC_ALL=C, the file in the page cache), best of three runs
# each, and prints the throughput of both and their ratio. The goal for this
# case, an ASCII literal in UTF-8 data: at least half grep's speed.
# Removes the file afterwards (KEEP=1 keeps it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
size_mb=${2:-100}
program=$build/bench/findtext_count
[ -x "$program" ] || cmake --build "$build" --target findtext_count
if ! command -v grep >/dev/null; then
  echo "grep is not installed: nothing to compare with" >&2
  exit 0
fi

file=$(mktemp /tmp/scandroft-findtext.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -f "$file"' EXIT
python3 - "$file" "$size_mb" <<'PY'
import random, sys
path, size = sys.argv[1], int(sys.argv[2]) * 1000 * 1000
rng = random.Random(7)
letters = "abcdefghijklmnopqrstuvwxyz"
words = ["".join(rng.choice(letters) for _ in range(rng.randint(2, 10))) for _ in range(5000)]
words += ["caf\u00e9", "\u00e9t\u00e9", "na\u00efve", "\u00fcber"]
with open(path, "w", encoding="utf-8") as f:
    written = 0
    while written < size:
        line = " ".join(rng.choice(words) for _ in range(rng.randint(4, 14)))
        if rng.randrange(5000) == 0:
            line += " scandroft"
        line += "\n"
        f.write(line)
        written += len(line.encode("utf-8"))
PY
bytes=$(stat -c %s "$file")
cat "$file" > /dev/null  # into the page cache

best_ours=""
for _ in 1 2 3; do
  out=$("$program" "$file" scandroft)
  t=$(awk '/^search_seconds/ {print $2}' <<<"$out")
  count=$(awk '/^count/ {print $2}' <<<"$out")
  if [ -z "$best_ours" ] || awk "BEGIN {exit !($t < $best_ours)}"; then best_ours=$t; fi
done

best_grep=""
for _ in 1 2 3; do
  start=$(date +%s.%N)
  grep_count=$(LC_ALL=C grep -F -c scandroft "$file" || true)
  end=$(date +%s.%N)
  t=$(awk "BEGIN {print $end - $start}")
  if [ -z "$best_grep" ] || awk "BEGIN {exit !($t < $best_grep)}"; then best_grep=$t; fi
done

awk -v b="$bytes" -v o="$best_ours" -v g="$best_grep" -v c="$count" -v gc="$grep_count" 'BEGIN {
  printf "file: %.0f MB, %d occurrences (grep: %d lines)\n", b / 1e6, c, gc
  printf "FindText (UTF-8, ASCII literal): %8.1f MB/s\n", b / 1e6 / o
  printf "grep -F -c:                      %8.1f MB/s\n", b / 1e6 / g
  printf "ratio FindText / grep:           %8.2f (goal: at least 0.50)\n", g / o
}'
