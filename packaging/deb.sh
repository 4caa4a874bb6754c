#!/usr/bin/env bash
# Builds a Debian package of Scandroft and prints its path:
#   packaging/deb.sh [BUILD_DIR]
# Without BUILD_DIR a release tree of the programs alone is built in
# build-deb; a given tree (such as the tests' build) is packaged as it is
# configured. Needs dpkg-dev (dpkg-shlibdeps) and file.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-deb}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCANDROFT_TESTS=OFF \
    -DSCANDROFT_BENCH=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON > /dev/null
fi
cmake --build "$build" --target Scandroft ScandroftUndoManager scandroft_window scandroft_pdf scandroft_zip \
  scandroft_crypto doc2text resultstext
rm -rf "$build/packages"
(cd "$build" && cpack -G DEB > cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
ls "$build"/packages/scandroft_*.deb
