# Sourced by the scripts that drive a window on a display of their own. Sets
# work (a temporary folder) and pids (the processes started, display first);
# at exit the processes end, newest first, and work is removed.
#   xvfb_start WxHxD   starts Xvfb with that screen and exports DISPLAY and
#                      QT_QPA_PLATFORM=xcb
#   private_home       points HOME, the XDG folders and XDG_RUNTIME_DIR into
#                      work, so settings, histories and the undo manager's
#                      socket stay out of the user's own
work=$(mktemp -d)
pids=()
cleanup() {
  # Clients first, the display last.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

xvfb_start() {
  local fd number
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 "$1" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  read -r -t 10 number <&"$fd" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$number QT_QPA_PLATFORM=xcb
}

private_home() {
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share \
    XDG_RUNTIME_DIR=$work/run
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}
