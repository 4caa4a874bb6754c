#!/usr/bin/env bash
# Saves the main window's screenshots over the main road's fixture files
# under Xvfb:
#   tools/gallery/main_shots.sh [BUILD_DIR] [OUT_DIR]   (default docs/screenshots)
# main-search.png, main-replace.png, main-error.png, library-pane.png,
# main-library-search.png, undo-pane.png, editor-popup.png,
# search-text-popup.png, help-window.png, network-server.png, network-login.png
# and network-login-again.png. Needs xvfb and xauth.
set -euo pipefail
# The file selector lists the folders beside the fixture's copy: where the
# system lets us, the shots run with a /tmp of their own, so the machine's
# other temporary folders stay out of the pictures (not when the build or
# the pictures are in /tmp themselves). Where it does not, TMPDIR names
# the folder the fixture is copied under (/var/tmp is usually bare).
outside_tmp() { case "$(realpath -m "$1")/" in /tmp/*) return 1 ;; esac; }
if [ -z "${SHOTS_OWN_TMP:-}" ] && outside_tmp "${1:-build}" && outside_tmp "${2:-docs/screenshots}" &&
  unshare -rm true 2>/dev/null; then
  exec env SHOTS_OWN_TMP=1 unshare -rm bash -c 'mount -t tmpfs tmpfs /tmp && exec "$0" "$@"' "$0" "$@"
fi
build=${1:-build}
out=${2:-docs/screenshots}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/../xvfb_display.sh"
private_home
mkdir -p "$out"
xvfb_start 1280x800x24
QT_QPA_PLATFORM=xcb "$build/tools/gallery/mainshots" "$out" "$source_dir/tests/app/fixtures/main_road" \
  "$(realpath "$build/bin/ScandroftUndoManager")"
