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

echo "window acceptance passed"
