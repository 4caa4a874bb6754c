#!/usr/bin/env bash
# Walks a generated tree of 100,000 files as a run does (modeltool scan
# --recurse, every file included) beside `find -type f` in the same run,
# then lists a generated archive of 10,000 members (modeltool zip-ls).
# Prints wall time and peak memory of each.
#
#   bench/selection_scan.sh [BUILD_DIR]
#
# The tree: 100 folders of 10 subfolders of 100 files each, in /tmp;
# removed afterwards (KEEP=1 keeps it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tool=$build/tools/modeltool/modeltool
[ -x "$tool" ] || cmake --build "$build" --target modeltool

root=$(mktemp -d /tmp/scandroft-scan.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$root"' EXIT
python3 - "$root" <<'PY'
import os, sys, zipfile
root = sys.argv[1]
tree = os.path.join(root, "tree")
for a in range(100):
    for b in range(10):
        folder = os.path.join(tree, "d%03d" % a, "s%d" % b)
        os.makedirs(folder)
        for c in range(100):
            with open(os.path.join(folder, "file%03d.txt" % c), "w") as f:
                f.write("x" * (c % 7))
with zipfile.ZipFile(os.path.join(root, "members.zip"), "w") as z:
    for i in range(10000):
        z.writestr("dir%02d/member%05d.txt" % (i % 50, i), "member %d\n" % i)
PY

measure() {  # NAME OUTPUT COMMAND...
  local name=$1 out=$2 log
  shift 2
  log=$(mktemp)
  /usr/bin/time -f '%e %M' -o "$log" "$@" > "$out"
  read -r secs kb < "$log"
  printf '%-28s %6.2f s  %7d kB peak  %s lines\n' "$name" "$secs" "$kb" "$(wc -l < "$out")"
  rm -f "$log"
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "modeltool scan --recurse" "$root/scan.out" "$tool" scan "$root/tree" --recurse
measure "find -type f" "$root/find.out" find "$root/tree" -type f
measure "modeltool zip-ls (10,000)" "$root/zip.out" "$tool" zip-ls "$root/members.zip"
tail -n 1 "$root/scan.out"
