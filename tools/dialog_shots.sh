#!/usr/bin/env bash
# Pictures of the proxy and scheme download dialogs, taken on a display of
# their own under Xvfb:
#   tools/dialog_shots.sh [BUILD_DIR] [OUT_DIR]
# OUT_DIR (default docs/screenshots) gets proxy-settings.png and
# scheme-download.png. Needs xvfb and xauth (./scandroft.sh accept installs
# them).
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshots}
mkdir -p "$out"
. "$(dirname "$0")/xvfb_display.sh"
private_home
xvfb_start 1280x800x24
"$build/tools/dialogshots/dialogshots" "$out"
