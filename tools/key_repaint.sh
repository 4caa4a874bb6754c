#!/usr/bin/env bash
# Key-to-repaint times of tools/editdemo over FILE on a display of its own:
#   tools/key_repaint.sh FILE [--build DIR] [--count N] [--keys K1,K2,...]
#                        [--at top|end] [--vim] [-- EDITDEMO OPTIONS...]
# Starts Xvfb and the editor, waits until its background scan has ended,
# puts the caret at the top (Ctrl+Home, the default) or the end (Ctrl+End),
# then presses the keys in turn through XTest, N times each (default 30,
# keys x,BackSpace,x,ctrl+z: the text ends as it began), and prints the
# median and 95th percentile from each key to the end of the repaint it
# caused (tools/key_repaint.py). Needs xvfb, xauth, xdotool and python3.
# With --vim, vim then opens the same file in an xterm on the same display
# (editdemo closed first, so the two never share memory) and is timed at
# the same place: x and BackSpace typed in insert mode, then x (delete a
# character) and u (undo, restoring it) in normal mode. vim runs without
# settings or swap file (-u NONE -n); needs xterm and vim.
set -euo pipefail
file=${1:?usage: key_repaint.sh FILE [--build DIR] [--count N] [--keys K,...] [--at top|end]}
shift
build=build count=30 keys=x,BackSpace,x,ctrl+z at=top vim=0
while (($#)); do
  case $1 in
    --build) build=$2; shift 2 ;;
    --count) count=$2; shift 2 ;;
    --keys) keys=$2; shift 2 ;;
    --at) at=$2; shift 2 ;;
    --vim) vim=1; shift ;;
    --) shift; break ;;
    *) echo "key_repaint: unknown option $1" >&2; exit 2 ;;
  esac
done
here=$(cd "$(dirname "$0")" && pwd)
demo=$build/tools/editdemo/editdemo
[ -x "$demo" ] || { echo "key_repaint: no $demo (build the editdemo target)" >&2; exit 1; }
. "$here/xvfb_display.sh"
private_home
xvfb_start 1280x900x24

start=$(date +%s%N)
"$demo" "$file" "$@" >"$work/editdemo.log" 2>&1 &
pids+=($!)
win=$(timeout 60 xdotool search --sync --onlyvisible --name ' - editdemo' | head -1) ||
  { echo "key_repaint: no window" >&2; cat "$work/editdemo.log" >&2; exit 1; }
# The scan's end: the title stops ending with " scanning".
for _ in $(seq 6000); do
  title=$(xdotool getwindowname "$win")
  [[ $title == *" scanning" ]] || break
  sleep 0.1
done
echo "opened and scanned in $((($(date +%s%N) - start) / 1000000)) ms"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
case $at in
  top) xdotool key --clearmodifiers ctrl+Home ;;
  end) xdotool key --clearmodifiers ctrl+End ;;
  *) echo "key_repaint: --at top or end" >&2; exit 2 ;;
esac
rss=$(awk '/VmRSS/ {print $2}' "/proc/${pids[-1]}/status")
echo "editdemo resident: $((rss / 1024)) MB"
python3 "$here/key_repaint.py" "$win" --keys "$keys" --count "$count"

((vim)) || exit 0
kill "${pids[-1]}"
wait "${pids[-1]}" 2>/dev/null || true
unset 'pids[-1]'
start=$(date +%s%N)
xterm -T key-repaint-vim -geometry 150x50 -e vim -u NONE -n "$file" &
pids+=($!)
win=$(timeout 60 xdotool search --sync --onlyvisible --name key-repaint-vim | head -1) ||
  { echo "key_repaint: no xterm window" >&2; exit 1; }
vimpid=
for _ in $(seq 600); do
  vimpid=$(pgrep -P "${pids[-1]}" -x vim || true)
  [ -n "$vimpid" ] && break
  sleep 0.1
done
[ -n "$vimpid" ] || { echo "key_repaint: vim did not start" >&2; exit 1; }
# Loaded: vim has used no CPU time for a second.
cpu() { awk '{print $14 + $15}' "/proc/$vimpid/stat"; }
last=-1
for _ in $(seq 1200); do
  now=$(cpu)
  [ "$now" = "$last" ] && break
  last=$now
  sleep 1
done
echo "vim opened in $((($(date +%s%N) - start) / 1000000)) ms"
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
case $at in
  top) xdotool key --clearmodifiers g g ;;
  end) xdotool key --clearmodifiers G ;;
esac
rss=$(awk '/VmRSS/ {print $2}' "/proc/$vimpid/status")
echo "vim resident: $((rss / 1024)) MB"
xdotool key --clearmodifiers i
echo "vim, insert mode:"
python3 "$here/key_repaint.py" "$win" --keys x,BackSpace --count "$count"
xdotool key --clearmodifiers Escape
echo "vim, normal mode (u: undo):"
python3 "$here/key_repaint.py" "$win" --keys x,u --count "$count"
