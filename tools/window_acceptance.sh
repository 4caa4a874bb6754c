#!/usr/bin/env bash
# The program on a display of its own, as a person starts it:
#   tools/window_acceptance.sh [BUILD_DIR]
# 1. build/bin/Scandroft without arguments maps a window named "Scandroft"
#    of at least 800x600 within 10 s; Ctrl+Q ends it with status 0 and
#    leaves its settings file.
# 2. The main road (the window test MainRoad.*) on that display, with its
#    double-click on a far match, and a match opened on lines 36, 341, 486
#    and 99,825 (tabbed and side by side): each lies inside the editor's
#    visible lines.
#    Then keys typed through xdotool into the Search box while a thread
#    churns a folder the file selector shows open (TreeChurnKeys.*): every
#    character arrives, in order.
# 3. tools/gallery's mainshots drives the window over the road's fixture
#    files and writes main-search.png, main-replace.png and main-error.png
#    (with the library and undo panes) into OUT_DIR (default
#    BUILD_DIR/acceptance): the three main shots have the window's size and
#    more than 50 colours.
# 4. The README's batch runs with -quit: status 0, their summary, and no
#    window mapped.
# 5. Started on a file, View > Editor, a typed key and Ctrl+S: the file on
#    disk holds the key. Another key, then Ctrl+Q asks about the edit:
#    Escape keeps the window, Ctrl+Q and No end it with the file as saved.
#    Started again with a typed key, SIGTERM ends it, saves nothing and
#    names the file on standard error. Last, as its save adds to the undo
#    history the shots above show.
# 6. Ctrl+Alt+Down in the editor pane steps through all 156 copies of a word
#    in a 300 KB file, three of them across 64 KiB seams, one ending at a
#    seam: a key typed over the last one, saved, stands there; Ctrl+Alt+Up
#    as often takes the search back to the first.
# Home, settings and the message folder are temporary. Needs xvfb, xauth,
# xdotool, imagemagick and golang-1.19-src.
set -euo pipefail
build=${1:-build}
shots=${2:-$build/acceptance}
program=$build/bin/Scandroft
go=/usr/share/go-1.19/src
. "$(dirname "$0")/xvfb_display.sh"

private_home
fail() { echo "window acceptance: $*" >&2; [ -f "$work/window.log" ] && cat "$work/window.log" >&2; exit 1; }

xvfb_start 1280x800x24

# 1. The window.
"$program" >"$work/window.log" 2>&1 &
pid=$!
pids+=("$pid")
win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Scandroft$' | head -1) || fail "no window within 10 s"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" -ge 800 ] && [ "$HEIGHT" -ge 600 ] || fail "window is ${WIDTH}x$HEIGHT"
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null || xdotool windowfocus --sync "$win"
xdotool key --clearmodifiers ctrl+q
status=0
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Ctrl+Q did not end the program"
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "the window ended with status $status"
[ -f "$XDG_CONFIG_HOME/Scandroft/Scandroft3.ini" ] || fail "no Scandroft3.ini after closing"
echo "window: mapped ${WIDTH}x$HEIGHT, closed by Ctrl+Q with status 0"

# 2. The main road, driven by QTest on this display; an opened match must
# be in sight under a real window system too.
QT_QPA_PLATFORM=xcb "$build/tests/app/app_window_tests" \
  --gtest_filter='MainRoad.*:PanesTest.AnOpenedMatchLiesInsideTheVisibleLines' \
  >"$work/road.log" 2>&1 || { cat "$work/road.log" >&2; fail "the main road failed on the display"; }
grep -q '\[  PASSED  \] 2 tests' "$work/road.log" || { cat "$work/road.log" >&2; fail "the main road did not run"; }
echo "main road: passed on the display, opened matches in sight"
QT_QPA_PLATFORM=xcb "$build/tests/app/app_window_tests" --gtest_filter='TreeChurnKeys.*' \
  >"$work/churn.log" 2>&1 || { cat "$work/churn.log" >&2; fail "keys were lost while a folder churned"; }
grep -q '\[  PASSED  \] 1 test' "$work/churn.log" && ! grep -q SKIPPED "$work/churn.log" ||
  { cat "$work/churn.log" >&2; fail "the typing test did not run"; }
echo "typing: every key arrived while an open folder churned"

# 3. The main window's screenshots over the road's fixture files.
mkdir -p "$shots"
QT_QPA_PLATFORM=xcb "$build/tools/gallery/mainshots" "$shots" \
  "$(cd "$(dirname "$0")/.." && pwd)/tests/app/fixtures/main_road" \
  "$(realpath "$build/bin/ScandroftUndoManager")" >"$work/shots.log" 2>&1 ||
  { cat "$work/shots.log" >&2; fail "mainshots failed"; }
for shot in main-search main-replace main-error; do
  read -r size colours < <(identify -format '%wx%h %k\n' "$shots/$shot.png")
  [ "$size" = 1180x760 ] || fail "$shot.png is $size, not the window's 1180x760"
  [ "$colours" -gt 50 ] || fail "$shot.png has only $colours colours"
  echo "$shot.png: $size, $colours colours"
done

# 4. Batch runs with -quit map no window.
batch() {
  local out=$work/batch.out
  "$program" "$@" >"$out" 2>&1 &
  local run=$!
  while kill -0 "$run" 2>/dev/null; do
    if xdotool search --onlyvisible --name 'Scandroft' >/dev/null 2>&1; then fail "a batch run mapped a window"; fi
    sleep 0.1
  done
  local code=0
  wait "$run" || code=$?
  [ "$code" = 0 ] || { cat "$out" >&2; fail "batch run $* ended with $code"; }
  cat "$out"
}
batch -search -searchtext 'fmt\.Errorf\(' -regex -masks '*.go' '' 0 -folderrecurse "$go/flag" \
  -preview -save "$work/errorf.txt" -quit
grep -q "flag.go" "$work/errorf.txt" || fail "the search found nothing in flag"
cp -r "$go/bufio" "$work/project"
batch -replace -searchtext ErrTooLong -replacetext ErrLineTooLong -literal -optcase 1 -optwords 1 \
  -backup 1 -folderrecurse "$work/project" -execute -quit
grep -q ErrLineTooLong "$work/project/scan.go" || fail "the replace changed nothing"
[ -f "$work/project/scan.go.bak" ] || fail "no backup beside the changed file"

# 5. Typing into the editor pane and saving with Ctrl+S; Ctrl+Q asks.
focus_window() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
printf 'abc\n' >"$work/typed.txt"
"$program" "$work/typed.txt" >"$work/window.log" 2>&1 &
pid=$!
pids+=("$pid")
win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Scandroft - ' | head -1) || fail "no window on the file within 10 s"
sleep 1
focus_window "$win"
xdotool key --clearmodifiers alt+v e
sleep 0.5
xdotool type --delay 50 Z
sleep 0.5
xdotool key --clearmodifiers ctrl+s
for _ in $(seq 50); do [ "$(cat "$work/typed.txt")" = Zabc ] && break; sleep 0.1; done
[ "$(cat "$work/typed.txt")" = Zabc ] || fail "Ctrl+S left $(od -An -c "$work/typed.txt")"
xdotool type --delay 50 Y
sleep 0.3
xdotool key --clearmodifiers ctrl+q
sleep 1
xdotool key Escape
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "Ctrl+Q ended the program without asking about the edit"
focus_window "$win"
xdotool key --clearmodifiers ctrl+q
sleep 1
xdotool key --clearmodifiers alt+n
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "No to the question did not end the program"
wait "$pid" || fail "the window on the file ended with status $?"
[ "$(cat "$work/typed.txt")" = Zabc ] || fail "No saved the second edit after all"
echo "editor: a typed key saved by Ctrl+S; Ctrl+Q asked, Escape kept the window, No closed it"
# SIGTERM asks nobody and saves nothing: standard error names the file.
"$program" "$work/typed.txt" >"$work/window.log" 2>&1 &
pid=$!
pids+=("$pid")
win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Scandroft - ' | head -1) || fail "no window on the file within 10 s"
sleep 1
focus_window "$win"
xdotool key --clearmodifiers alt+v e
sleep 0.5
xdotool type --delay 50 X
sleep 0.5
kill -TERM "$pid"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end the program"
wait "$pid" || true
[ "$(cat "$work/typed.txt")" = Zabc ] || fail "SIGTERM saved the edit"
grep -q "typed.txt had unsaved changes" "$work/window.log" || fail "SIGTERM did not name the unsaved file"
echo "editor: SIGTERM saved nothing and named the file on standard error"

# 6. Instant search across block seams: the key typed replaces the match
# the search stands on.
python3 - "$work/apples.txt" <<'PY'
import sys
copies = ["äpfel", "Äpfel", "ÄPFEL", "äPfEl", "ÄpFeL"]
words = ["Birnen", "und", "Kirschen", "im", "Korb", "pfel"]
seams = [65536 - 3, 131072 - 1, 196608 - 4, 262144 - 6]
targets = [0] + [200 + i * 1950 for i in range(1, 152)]
targets = sorted([t if all(abs(t - s) > 60 for s in seams) else t + 120 for t in targets] + seams)
out = bytearray()
w = 0
for i, t in enumerate(targets):
    while True:
        word = words[w % len(words)].encode()
        gap = b"\n" if w % 9 == 8 else b" "
        if len(out) + len(word) + len(gap) + 1 > t:
            break
        out += word + gap
        w += 1
    out += b" " * (t - len(out))
    out += copies[i % len(copies)].encode() + b" "
out += b"Ende\n"
open(sys.argv[1], "wb").write(out)
PY
last=$(($(stat -c %s "$work/apples.txt") - 12))
search_and_type() {
  cp "$work/apples.txt" "$work/seams.txt"
  "$program" "$work/seams.txt" >"$work/window.log" 2>&1 &
  pid=$!
  pids+=("$pid")
  win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Scandroft - ' | head -1) || fail "no window on the file within 10 s"
  sleep 1
  focus_window "$win"
  xdotool key --clearmodifiers alt+v e
  sleep 0.5
  for key in "$@"; do
    for _ in $(seq 155); do xdotool key --clearmodifiers "$key"; done
  done
  sleep 0.5
  xdotool type --delay 50 Z
  sleep 0.3
  xdotool key --clearmodifiers ctrl+s
  for _ in $(seq 50); do grep -q Z "$work/seams.txt" && break; sleep 0.1; done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  found=$(grep -boa Z "$work/seams.txt" | cut -d: -f1)
}
search_and_type ctrl+alt+Down
[ "$found" = "$last" ] || fail "Ctrl+Alt+Down 155 times stood at byte ${found:-none}, not at the last copy ($last)"
search_and_type ctrl+alt+Down ctrl+alt+Up
[ "$found" = 0 ] || fail "Ctrl+Alt+Up back stood at byte ${found:-none}, not at the first copy"
echo "editor: Ctrl+Alt+Down reached all 156 copies across the block seams, Ctrl+Alt+Up all back"

echo "window acceptance passed"
