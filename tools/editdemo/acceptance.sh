#!/usr/bin/env bash
# Runs editdemo under Xvfb as a person would and records what it shows:
#   tools/editdemo/acceptance.sh [BUILD_DIR] [OUT_DIR]
# OUT_DIR (default BUILD_DIR/acceptance) gets
#   editdemo-wrapped-selection.png  a numbered, wrapped file with a selection
#   targets.txt                      what the clipboard offers after a copy
#   editdemo-100mb-end.png           a 100 MB file after Ctrl+End
#   editdemo-numbers-end.png         150,000 numbered lines after the scan and Ctrl+End
# and the script fails when the copied text, a paste from another program
# (saved and read back), the end of the big file, the line-number margin,
# a byte-order mark after a save, a Latin-1 file after typing into it (its
# own encoding kept; a character it cannot hold refused with a message) or
# a replacement made by Ctrl+M in the match editor are not as expected.
# Needs xvfb, xauth, xclip, xdotool and imagemagick (./scandroft.sh accept
# installs them).
set -euo pipefail
build=${1:-build}
out=${2:-$build/acceptance}
demo=$build/tools/editdemo/editdemo
mkdir -p "$out"
. "$(dirname "$0")/../xvfb_display.sh"
xvfb_start 1000x700x24

# start FILE ARGS...: editdemo on FILE, its window focused at 0,0; sets win.
start() {
  local file=$1; shift
  "$demo" "$file" "$@" >"$work/demo.log" 2>&1 &
  pids+=($!)
  win=
  for _ in $(seq 50); do
    win=$(xdotool search --name "$(basename "$file") - editdemo" 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "$win" ] || { echo "editdemo did not open $file" >&2; cat "$work/demo.log" >&2; exit 1; }
  xdotool windowmove "$win" 0 0 windowsize "$win" 640 400
  xdotool windowfocus --sync "$win"
  sleep 0.5
}
keys() { xdotool key --window "$win" --delay 30 "$@"; sleep 0.4; }
stop() { kill "${pids[-1]}"; wait "${pids[-1]}" 2>/dev/null || true; unset 'pids[-1]'; }

words=(the quick brown fox jumps over the lazy dog while scandroft searches many files at once)
for ((i = 1; i < 80; i++)); do
  line=
  for ((k = 0; k < 4 + (i * 7) % 25; k++)); do line+="${words[(i + k) % ${#words[@]}]} "; done
  echo "${line% }"
done >"$work/sample.txt"

start "$work/sample.txt" --wrap -1 --numbers paras
keys ctrl+Home Down Down Right Right Right Right ctrl+shift+Right ctrl+shift+Right \
  shift+Down shift+Down shift+Down shift+End
xdotool mousemove 900 650
import -window "$win" "$out/editdemo-wrapped-selection.png"
keys ctrl+c
xclip -o -selection clipboard -t TARGETS >"$out/targets.txt"
copied=$(xclip -o -selection clipboard)
[ "$copied" = "nce the quick brown fox
fox jumps over the lazy dog while scandroft searches many files at once the quick brown fox jumps over the lazy dog while scandroft searches" ] \
  || { echo "the copied text differs: $copied" >&2; exit 1; }
# Text from another program, pasted at the start and saved.
printf 'pasted \xc3\xbcn\xc3\xafc\xc3\xb6de\n' | xclip -i -selection clipboard
keys ctrl+Home ctrl+v ctrl+s
[ "$(head -1 "$work/sample.txt")" = "$(printf 'pasted \xc3\xbcn\xc3\xafc\xc3\xb6de')" ] \
  || { echo "the pasted line was not saved" >&2; exit 1; }
stop

# 100 MB of numbered lines: Ctrl+End shows the last one.
awk 'BEGIN { for (i = 1; i <= 1178176; i++) printf "%08d the quick brown fox jumps over the lazy dog while scandroft searches many files\n", i }' \
  >"$work/big.txt"
start "$work/big.txt" --numbers lines
began=$(date +%s%N)
xdotool key --window "$win" ctrl+End
# The title carries the caret's place once the key is handled.
for _ in $(seq 300); do
  case $(xdotool getwindowname "$win") in *"[1178177:1]") break ;; esac
  sleep 0.05
done
ms=$(( ($(date +%s%N) - began) / 1000000 ))
case $(xdotool getwindowname "$win") in
  *"[1178177:1]") ;;
  *) echo "Ctrl+End did not reach the end of the big file" >&2; exit 1 ;;
esac
sleep 0.3
import -window "$win" "$out/editdemo-100mb-end.png"
echo "Ctrl+End reached line 1178177 in $ms ms (the scan began when the file opened)" >"$out/big-file.txt"
stop
# 150,000 numbered lines: once the background scan has ended the margin
# holds the largest numbers whole (read from the paint log, not the pixels).
seq 1 150000 >"$work/seq.txt"
start "$work/seq.txt" --numbers lines --paint-log "$work/paint.log"
for _ in $(seq 200); do
  [ "$(head -1 "$work/paint.log" 2>/dev/null)" = "scan complete" ] && break
  sleep 0.1
done
[ "$(head -1 "$work/paint.log")" = "scan complete" ] || { echo "the scan did not end" >&2; exit 1; }
sleep 0.5
keys ctrl+End
for _ in $(seq 100); do
  case $(xdotool getwindowname "$win") in *"[150001:1]") break ;; esac
  sleep 0.05
done
sleep 0.6  # the log follows the status, four times a second
import -window "$win" "$out/editdemo-numbers-end.png"
# The margin's draws lie left of its right edge; the text's own "150000"
# lies right of it.
whole=$(awk '$1 == "margin" { right = $3 }
  $1 == "text" && $NF == "\"150000\"" {
    split($2, at, ","); split($5, clip, "[,-]")
    if (clip[1] < right) print (at[1] >= clip[1] && at[1] + $3 <= clip[3]) ? "whole" : "cut"
  }' "$work/paint.log")
[ "$whole" = "whole" ] || { echo "the margin shows 150000 $whole:" >&2; cat "$work/paint.log" >&2; exit 1; }
stop

# A UTF-16 file with its mark, edited and saved: the mark stays.
printf '\xff\xfeh\0i\0\n\0' >"$work/utf16.txt"
start "$work/utf16.txt"
keys ctrl+End x ctrl+s
[ "$(od -An -tx1 "$work/utf16.txt" | tr -d ' \n')" = "fffe680069000a007800" ] \
  || { echo "the UTF-16 file was saved as: $(od -An -tx1 "$work/utf16.txt")" >&2; exit 1; }
stop

# The match editor over a stored preview: F3 goes to the first match,
# Ctrl+M makes its replacement, Ctrl+S saves it.
mkdir -p "$work/matches"
printf 'one needle\ntwo needle\n' >"$work/matches/n.txt"
"$build/bin/Scandroft" -folder "$work/matches" -replace -literal -searchtext needle \
  -replacetext pin -preview -save "$work/matches.mxr" -quit >"$work/batch.log" 2>&1 \
  || { cat "$work/batch.log" >&2; exit 1; }
start "$work/matches/n.txt" --results "$work/matches.mxr"
keys F3 ctrl+m ctrl+s
[ "$(cat "$work/matches/n.txt")" = "$(printf 'one pin\ntwo needle')" ] \
  || { echo "Ctrl+M made no replacement: $(cat "$work/matches/n.txt")" >&2; cat "$work/demo.log" >&2; exit 1; }
stop

# A Latin-1 file with é typed at its top stays Latin-1; a character
# Latin-1 cannot hold is refused with a message and the file stays.
printf 'caf\xe9 na\xefve\n' >"$work/latin1.txt"
start "$work/latin1.txt"
keys ctrl+Home
xdotool type --window "$win" --delay 50 'é'
keys ctrl+s
[ "$(od -An -tx1 "$work/latin1.txt" | tr -d ' \n')" = "e9636166e9206e61ef76650a" ] \
  || { echo "the Latin-1 file was saved as: $(od -An -tx1 "$work/latin1.txt")" >&2; exit 1; }
xdotool type --window "$win" --delay 50 '中'
keys ctrl+s
sleep 0.5
xdotool search --onlyvisible --name '^editdemo$' >/dev/null \
  || { echo "no message for a character Latin-1 cannot hold" >&2; exit 1; }
[ "$(od -An -tx1 "$work/latin1.txt" | tr -d ' \n')" = "e9636166e9206e61ef76650a" ] \
  || { echo "the refused save changed the file: $(od -An -tx1 "$work/latin1.txt")" >&2; exit 1; }
stop
echo "Wrote $out"
