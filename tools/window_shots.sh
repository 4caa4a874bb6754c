#!/usr/bin/env bash
# Starts the main window under Xvfb as a person would and saves what it shows:
#   tools/window_shots.sh [BUILD_DIR] [OUT_DIR]
# OUT_DIR (default docs/screenshots) gets
#   main-window-preview.png      a regex preview over Go's bufio and errors
#   main-window-regex-error.png  a search text that does not compile
#   file-selector-pane.png       the file selector after a preview: counts, images
#   main-window-action-pane.png  a search-and-replace shown in the action pane
# Settings, histories and the undo manager's socket go to a temporary home.
# Needs xvfb, xauth, xdotool, imagemagick and golang-1.19-src
# (./scandroft.sh accept installs them).
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshots}
program=$build/bin/Scandroft
go=/usr/share/go-1.19/src
mkdir -p "$out"
. "$(dirname "$0")/xvfb_display.sh"

private_home

xvfb_start 1280x800x24

# shot PNG ARGS...: the window started with ARGS, saved once it settled.
shot() {
  local png=$1; shift
  "$program" "$@" >"$work/window.log" 2>&1 &
  pids+=($!)
  local win=
  for _ in $(seq 50); do
    win=$(xdotool search --onlyvisible --name '^Scandroft$' 2>/dev/null | head -1) && [ -n "$win" ] && break
    sleep 0.2
  done
  [ -n "$win" ] || { echo "the window did not open" >&2; cat "$work/window.log" >&2; exit 1; }
  xdotool windowmove "$win" 0 0
  # The run is small: two seconds see it end and the panes repaint.
  sleep 2
  xdotool mousemove 1270 790
  import -window "$win" "$out/$png"
  kill "${pids[-1]}"
  wait "${pids[-1]}" 2>/dev/null || true
  unset 'pids[-1]'
}

shot main-window-preview.png -folderrecurse "$go/bufio" -folderrecurse "$go/errors" \
  -search -regex -searchtext 'func New\w*' -masks '*.go' '*_test.go' 0 -preview
shot main-window-regex-error.png -folderrecurse "$go/bufio" \
  -search -regex -searchtext 'func (New\w*' -preview
shot file-selector-pane.png -folderrecurse "$go/bufio" -folder "$go/errors" \
  -search -literal -searchtext 'err' -masks '*.go' '' 0 -preview
shot main-window-action-pane.png -folderrecurse "$go/bufio" \
  -replace -regex -searchtext '(\w+)\.Reader' -replacetext '\1.Scanner' -optcase -optwords
echo "Wrote $out/main-window-preview.png, main-window-regex-error.png, file-selector-pane.png and main-window-action-pane.png"
