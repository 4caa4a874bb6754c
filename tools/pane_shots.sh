#!/usr/bin/env bash
# Saves the screenshots of the main window's panes under Xvfb:
#   tools/pane_shots.sh [BUILD_DIR] [OUT_DIR] [panes|action]...
# OUT_DIR (default docs/screenshots) gets, for "panes", results-pane.png,
# editor-pane.png and results-history-maintain.png; for "action",
# action-pane-check.png (the action pane refusing a preview). Both without
# a choice. Needs xvfb, xauth and golang-1.19-src (./scandroft.sh accept
# installs them).
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshots}
shift $(($# < 2 ? $# : 2))
shots=("$@")
[ ${#shots[@]} -gt 0 ] || shots=(panes action)
. "$(dirname "$0")/xvfb_display.sh"
private_home
mkdir -p "$out"
xvfb_start 1280x800x24
manager=$(realpath "$build/bin/ScandroftUndoManager")
for shot in "${shots[@]}"; do
  case $shot in
    panes) "$build/tools/paneshots/paneshots" "$out" /usr/share/go-1.19/src "$manager" ;;
    action) "$build/tools/paneshots/actionshots" "$out" /usr/share/go-1.19/src "$manager" ;;
    *) echo "pane_shots.sh: no shots named $shot (panes, action)" >&2; exit 2 ;;
  esac
done
