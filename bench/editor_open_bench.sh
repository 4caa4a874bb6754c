#!/usr/bin/env bash
# Opening large text files in the text model, the line scan in the
# background and not.
#
#   bench/editor_open_bench.sh [BUILD_DIR] [SIZES_IN_MB...]
#
# Generates UTF-8 prose of 10 and 100 MB (lines of 0 to 100 characters, so
# the 100 MB file has about 2 million lines) in a temporary folder, removed
# afterwards. For each size, each data kind (lazy file data, the file read
# whole into read-only data) and the scan on and off it runs
# bench/editor_open_bench twice, one process per case:
#   end:      first painted page, then CaretEnd and the last page painted;
#   complete: first painted page, complete tables, keystrokes at the top.
# Each line shows the program's figures (times from the start of opening;
# peak and rss in kB); the machine's load goes before each size.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10 100)
program=$build/bench/editor_open_bench
[ -x "$program" ] || cmake --build "$build" --target editor_open_bench

folder=$(mktemp -d /tmp/scandroft-open.XXXXXX)
trap 'rm -rf "$folder"' EXIT

generate() {  # generate FILE MEGABYTES
  python3 - "$1" "$2" <<'EOF'
import random, sys
path, size = sys.argv[1], int(sys.argv[2]) * 1024 * 1024
random.seed(34)
words = ["".join(random.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(random.randint(1, 10)))
         for _ in range(5000)] + ["Grüße", "Zürich", "naïve", "€uro"]
lines = []
for _ in range(20000):
    line, target = [], random.randint(0, 100)
    while sum(len(w) + 1 for w in line) < target:
        line.append(random.choice(words))
    lines.append(" ".join(line))
block = ("\n".join(lines) + "\n").encode()
with open(path, "wb") as f:
    written = 0
    while written < size:
        piece = block[: size - written]
        f.write(piece)
        written += len(piece)
EOF
}

for mb in "${sizes[@]}"; do
  file=$folder/text-$mb.txt
  generate "$file" "$mb"
  cat "$file" > /dev/null  # into the page cache
  echo "== $mb MB ($(stat -c %s "$file") bytes, $(wc -l < "$file") lines); load: $(cut -d' ' -f1-3 /proc/loadavg)"
  for data in lazy buffer; do
    for scan in on off; do
      for kase in end complete; do
        printf '%-6s scan %-3s %-8s ' "$data" "$scan" "$kase"
        "$program" "$file" "$data" "$scan" "$kase"
      done
    done
  done
  rm -f "$file"
done
