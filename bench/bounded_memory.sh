#!/usr/bin/env bash
# Peak memory of a batch preview whose results could grow without bound,
# beside GNU grep and ripgrep over the same files in the same run:
#   (1) a 2 GiB sparse file, one line: 1 MiB of text, NUL bytes (a hole),
#       and one match at its end (text by its start, so searched as text);
#   (2) the same file as the one member of a zip archive (ZIP=0 skips it);
#   (3) a 1 GiB file of short lines with millions of matches of (a|aa)*c;
#   (4) a 10 MiB search text, plain, in an action file.
# Each row: peak resident size (kB, /usr/bin/time -v), wall seconds, and
# what the run reported. The big files are removed on exit.
#
#   bench/bounded_memory.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/cli_bench_prelude.sh
build=${1:-build}
program=$(realpath "$build")/bin/Scandroft
[ -x "$program" ] && [ -x "$build/bin/ScandroftUndoManager" ] ||
  cmake --build "$build" -j3 --target Scandroft ScandroftUndoManager
cli_bench_home bounded

# row NAME OUT COMMAND...: peak kB, seconds, and the exit status; the
# command's output goes to OUT (never /dev/null: grep stops at its first
# match there).
row() {
  local name=$1 out=$2
  shift 2
  set +e
  /usr/bin/time -f '%M %e' -o "$work/time" "$@" >"$out" 2>"$out.err"
  local rc=$?
  set -e
  read -r kb s <"$work/time"
  printf '%-34s %10s kB %8s s  exit %d  %s\n' "$name" "$kb" "$s" "$rc" "$(tail -c 120 "$out.err" | tr '\n' ' ')"
}


mkdir -p "$work/sparse" "$work/zip" "$work/many" "$work/text"
truncate -s $((2 << 30)) "$work/sparse/big.dat"
head -c $((1 << 20)) /dev/zero | tr '\0' y | dd of="$work/sparse/big.dat" conv=notrunc status=none
printf 'needle\n' | dd of="$work/sparse/big.dat" bs=1 seek=$(((2 << 30) - 7)) conv=notrunc status=none
row "2 GiB sparse, preview" "$work/s1" "$program" -preview -search -searchtext needle -literal -folder "$work/sparse" \
  -save "$work/s1.list"
row "2 GiB sparse, quick" "$work/s2" "$program" -search -searchtext needle -literal -folder "$work/sparse" -quick
row "2 GiB sparse, grep -c" "$work/s3" grep -ac needle "$work/sparse/big.dat"
row "2 GiB sparse, rg -c" "$work/s4" rg -ac needle "$work/sparse/big.dat"
echo "  listing: $(wc -c <"$work/s1.list") bytes"

if [ "${ZIP:-1}" != 0 ]; then
  (cd "$work/sparse" && zip -q -1 "$work/zip/big.zip" big.dat)
  row "2 GiB member of a zip, preview" "$work/z1" "$program" -preview -search -searchtext needle -literal -optarchives 1 -folderrecurse "$work/zip" \
 -save "$work/z1.list"
  echo "  listing: $(wc -c <"$work/z1.list") bytes"
fi
rm -f "$work/sparse/big.dat" "$work/zip/big.zip"

python3 - "$work/many/many.txt" <<'PY'
import sys
line = b"ac aac xyz aaac b ac aac\n"  # 6 matches of (a|aa)*c in 25 bytes
block = line * (1 << 16)
with open(sys.argv[1], "wb") as f:
    for _ in range((1 << 30) // len(block)):
        f.write(block)
PY
row "1 GiB, millions of matches" "$work/m1" "$program" -preview -search -searchtext '(a|aa)*c' -folder "$work/many" \
  -save "$work/m1.list"
row "1 GiB, grep -c" "$work/m2" grep -Ec '(a|aa)*c' "$work/many/many.txt"
row "1 GiB, rg -c" "$work/m3" rg -c '(a|aa)*c' "$work/many/many.txt"
echo "  listing: $(wc -l <"$work/m1.list") lines"
rm -f "$work/many/many.txt"

# A 10 MiB search text in an action file: plain text searches it; as a
# regex it is refused with its message.
writer=$build/bench/write_action
[ -x "$writer" ] || cmake --build "$build" -j3 --target write_action
printf 'plain text to search\n' >"$work/text/a.txt"
python3 -c 'import sys; open(sys.argv[1], "w").write("xy" * (5 << 20))' "$work/search.txt"
"$writer" "$work/plain.mxa" --type literal --search-file "$work/search.txt"
"$writer" "$work/regex.mxa" --type regex --search-file "$work/search.txt"
row "10 MiB search text, plain" "$work/t1" "$program" -preview "$work/plain.mxa" -folder "$work/text"
row "10 MiB search text, regex" "$work/t2" "$program" -preview "$work/regex.mxa" -folder "$work/text"
# Past the limit for plain texts (16 Mi characters): refused with its
# message before the run starts.
python3 -c 'import sys; open(sys.argv[1], "w").write("xy" * (16 << 20))' "$work/search.txt"
"$writer" "$work/long.mxa" --type literal --search-file "$work/search.txt"
row "32 MiB search text, plain (refused)" "$work/t4" "$program" -preview "$work/long.mxa" -folder "$work/text"
row "1 byte search text, plain" "$work/t3" "$program" -preview -search -searchtext x -literal -folder "$work/text"
