#!/usr/bin/env bash
# Copies 10,000 files into one archive as a run with the target "copy all"
# into an archive does (modeltool target --copy), beside `zip -9 -r` over
# the same files, in one run; for real text (Go sources and C headers) and
# for generated text. Prints wall time, peak memory, members and archive
# size of each, and checks both archives with `unzip -t`.
#
#   bench/target_archive.sh [BUILD_DIR]
#
# The files are copied to a folder in /tmp first; removed afterwards
# (KEEP=1 keeps it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool=$build/tools/modeltool/modeltool
[ -x "$tool" ] || cmake --build "$build" --target modeltool

root=$(mktemp -d /tmp/scandroft-targets.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$root"' EXIT

# Real text: the first 10,000 files of the Go tree and the system headers.
mkdir -p "$root/real"
find /usr/share/go-1.19/src /usr/include -type f -size -1024k 2>/dev/null | sort | head -n 10000 |
  while IFS= read -r f; do
    mkdir -p "$root/real$(dirname "$f")"
    cp "$f" "$root/real$f"
  done
# Generated text: 100 folders of 100 files, 200 bytes to 16 kB of words.
python3 - "$root/synthetic" <<'PY'
import os, random, sys
random.seed(7)
words = "alpha beta gamma delta epsilon zeta theta lambda omega sigma kappa".split()
for a in range(100):
    folder = os.path.join(sys.argv[1], "d%02d" % a)
    os.makedirs(folder)
    for b in range(100):
        size = random.randint(200, 16000)
        text = []
        while sum(map(len, text)) < size:
            text.append(" ".join(random.choice(words) for _ in range(12)) + "\n")
        with open(os.path.join(folder, "f%03d.txt" % b), "w") as f:
            f.write("".join(text))
PY

measure() {  # NAME OUTPUT COMMAND...
  local name=$1 out=$2 log
  shift 2
  log=$(mktemp)
  /usr/bin/time -f '%e %M' -o "$log" "$@" > "$out"
  read -r secs kb < "$log"
  printf '%-34s %7.2f s  %8d kB peak' "$name" "$secs" "$kb"
  rm -f "$log"
}

archive_facts() {  # ARCHIVE
  unzip -tqq "$1" > /dev/null || { echo "  BROKEN"; return 1; }
  printf '  %6d members  %10d bytes\n' "$(unzip -Z1 "$1" | grep -vc '/$')" "$(stat -c %s "$1")"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for set in real synthetic; do
  dir=$root/$set
  (cd "$dir" && find . -type f | sed 's#^\./##' | sort) > "$root/$set.list"
  sed "s#^#$dir/#" "$root/$set.list" > "$root/$set.sources"
  echo "$set: $(wc -l < "$root/$set.list") files, $(du -sb "$dir" | cut -f1) bytes"
  measure "modeltool target --copy (archive)" "$root/$set.ours.out" \
    "$tool" target --type "copy all" --dest archive --location "$root/$set.ours.zip" \
    --search "$dir/" --copy --sources "$root/$set.sources"
  archive_facts "$root/$set.ours.zip"
  measure "zip -9 -r" "$root/$set.zip.out" sh -c "cd '$dir' && zip -9 -r -q '$root/$set.zip.zip' ."
  archive_facts "$root/$set.zip.zip"
  [ "$(wc -l < "$root/$set.ours.out")" = "$(wc -l < "$root/$set.list")" ] || echo "  paths missing"
done
