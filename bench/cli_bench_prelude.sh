# Sourced by the command-line benchmarks, from the tree's top:
#   cli_bench_start NAME DEFAULT_FILES BUILD_DIR
# sets program, files, rounds and go (FILES, ROUNDS, GO override them), builds
# the two programs when missing, makes a work folder removed on exit with a
# private home (settings, undo history, the manager's socket), and copies
# $files Go files that hold "func" into $work/src (their number left in i),
# renamed flat so every run sees the same.

cli_bench_start() {
  local name=$1 default_files=$2
  cli_bench_program "$3"
  files=${FILES:-$default_files}
  rounds=${ROUNDS:-3}
  go=${GO:-/usr/share/go-1.19/src}

  cli_bench_home "$name"

  mkdir -p "$work/src"
  local file
  i=0
  while IFS= read -r file; do
    cp "$file" "$work/src/f$i.go"
    i=$((i + 1))
  done < <(grep -rl --include='*.go' 'func' "$go" | sort | head -n "$files")
}

# cli_bench_program BUILD_DIR: sets build and program, building the two
# programs when missing.
cli_bench_program() {
  build=$1
  program=$(realpath "$build")/bin/Scandroft
  [ -x "$program" ] && [ -x "$build/bin/ScandroftUndoManager" ] ||
    cmake --build "$build" -j4 --target Scandroft ScandroftUndoManager
}

# cli_bench_home NAME: a work folder $work removed on exit, with a private
# home (settings, undo history, the manager's socket) and no display.
cli_bench_home() {
  work=$(mktemp -d "/tmp/scandroft-$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/home
  unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
  mkdir -m 700 -p "$HOME"
}

# say prints a line, and adds it to $report when one is named.
say() {
  printf '%s\n' "$*"
  if [ -n "${report:-}" ]; then printf '%s\n' "$*" >>"$report"; fi
}

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
