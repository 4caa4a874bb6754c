#!/usr/bin/env bash
# Saves the screenshots of the dialogs and controls under Xvfb:
#   tools/gallery/gallery.sh [BUILD_DIR] [OUT_DIR]   (default docs/screenshots)
# Needs xvfb and xauth (./scandroft.sh accept installs them).
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshots}
. "$(dirname "$0")/../xvfb_display.sh"
private_home
mkdir -p "$out"
xvfb_start 1280x800x24
"$build/tools/gallery/gallery" "$out"
