#!/usr/bin/env bash
# Saves the gallery's pictures of the views and dialogs, drawn on Xvfb:
#   tools/gallery/gallery.sh [BUILD_DIR] [OUT_DIR]
# OUT_DIR (default docs/screenshots) gets results-view.png,
# results-messages.png and undo-view.png. Needs xvfb and golang-1.19-src
# (./scandroft.sh accept installs them).
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshots}
mkdir -p "$out"
. "$(dirname "$0")/../xvfb_display.sh"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
xvfb_start 1024x768x24
"$build/tools/gallery/gallery" "$out"
