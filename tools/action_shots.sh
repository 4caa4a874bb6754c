#!/usr/bin/env bash
# Saves the screenshot of the action pane refusing an action under Xvfb:
#   tools/action_shots.sh [BUILD_DIR] [OUT_DIR]   (default docs/screenshots)
# Needs xvfb, xauth and golang-1.19-src (./scandroft.sh accept installs them).
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshots}
. "$(dirname "$0")/xvfb_display.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
  XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$out"
chmod 700 "$XDG_RUNTIME_DIR"
xvfb_start 1280x800x24
"$build/tools/paneshots/actionshots" "$out" /usr/share/go-1.19/src "$(realpath "$build/bin/ScandroftUndoManager")"
