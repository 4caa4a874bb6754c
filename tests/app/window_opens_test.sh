#!/usr/bin/env bash
# The built program opens its window (offscreen) from the window module
# beside it and closes it again: a library the module lacks fails here,
# where the window's own tests, linked whole, would not notice.
#   tests/app/window_opens_test.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1 source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
status=0
bash "$source/tools/window_opens.sh" "$program" "$tmp/window.log" || status=$?
if [ "$status" != 0 ]; then
  echo "FAIL: the window ended with $status:" >&2
  grep -v 'file=' "$tmp/window.log" | tail -20 >&2
  exit 1
fi
module=$(dirname "$program")/libscandroft_window.so
grep -q "file=$module \[0\];  generating link map" "$tmp/window.log" ||
  { echo "FAIL: $module was not loaded: $(grep -m 3 scandroft_window "$tmp/window.log")" >&2; exit 1; }
[ -f "$XDG_CONFIG_HOME/Scandroft/Scandroft3.ini" ] || { echo "FAIL: no settings saved on closing" >&2; exit 1; }
echo "the window opened from $module and closed"
