#!/usr/bin/env bash
# Installs into a temporary prefix and starts the installed program twice:
# the schemes are copied into the user's data folder without overwriting,
# the PDF and zip modules are found beside the program, the desktop files
# validate; the installed command-line tools run under their own names;
# then its window opens (offscreen) from the module beside it.
set -euo pipefail
build=$1 source=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log"
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -L "$prefix/bin/Scandroft" ] || fail "bin/Scandroft is no link"
[ -x "$prefix/lib/scandroft/ScandroftUndoManager" ] || fail "no undo manager beside the program"
for module in window pdf zip crypto; do
  [ -f "$prefix/lib/scandroft/libscandroft_$module.so" ] || fail "no $module module beside the program"
done

export HOME=$tmp/home XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME" "$tmp/docs"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$source/tests/conversion/fixtures/compressed.pdf" "$tmp/docs/"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("in.txt", "Köln\n")' "$tmp/docs/a.zip"

# beside MODULE LOG: the loader's log (LD_DEBUG=files) names the module in
# the installed folder; the build tree's copy would hide a missing one.
beside() {
  grep -q "file=$prefix/lib/scandroft/libscandroft_$1.so \[0\];  generating link map" "$2" ||
    fail "the $1 module was not loaded from $prefix/lib/scandroft: $(grep -m 3 "scandroft_$1" "$2")"
}

search() {
  LD_DEBUG=files "$prefix/bin/Scandroft" -search -searchtext 'Köln' -literal -optarchives 1 \
    -folderrecurse "$tmp/docs" -preview -save "$tmp/out.txt" -quit > "$tmp/run.log" 2>&1 ||
    fail "run ended with $?: $(grep -v 'file=' "$tmp/run.log")"
  grep -q "compressed.pdf" "$tmp/out.txt" || fail "the PDF was not searched: $(cat "$tmp/out.txt")"
  grep -q "a.zip::in.txt" "$tmp/out.txt" || fail "the archive was not searched: $(cat "$tmp/out.txt")"
  beside pdf "$tmp/run.log"
  beside zip "$tmp/run.log"
}

search
# The command-line tools the README names run from bin/ under their
# installed names, with the modules beside them.
for tool in doc2text resultstext; do
  [ -L "$prefix/bin/scandroft-$tool" ] || fail "bin/scandroft-$tool is no link"
done
LD_DEBUG=files "$prefix/bin/scandroft-doc2text" "$tmp/docs/compressed.pdf" > "$tmp/doc2text.out" \
  2> "$tmp/doc2text.log" || fail "scandroft-doc2text ended with $?: $(grep -v 'file=' "$tmp/doc2text.log")"
grep -q "^kind 1 (PDF)" "$tmp/doc2text.out" || fail "scandroft-doc2text printed: $(cat "$tmp/doc2text.out")"
beside pdf "$tmp/doc2text.log"
status=0
"$prefix/bin/scandroft-resultstext" > /dev/null 2> "$tmp/resultstext.log" || status=$?
[ "$status" = 2 ] && grep -q "^usage: scandroft-resultstext " "$tmp/resultstext.log" ||
  fail "scandroft-resultstext without a file ended with $status: $(cat "$tmp/resultstext.log")"
schemes=$XDG_DATA_HOME/Scandroft/schemes
shipped=$(ls "$prefix/share/scandroft/schemes" | wc -l)
[ "$shipped" -gt 0 ] || fail "no schemes shipped"
[ "$(ls "$schemes" | wc -l)" = "$shipped" ] || fail "schemes not copied into $schemes"
first=$(ls "$schemes" | head -1)
echo "edited by the user" > "$schemes/$first"
search
[ "$(cat "$schemes/$first")" = "edited by the user" ] || fail "an edited scheme was overwritten"

verb=$XDG_DATA_HOME/applications/scandroft-folder.desktop
grep -q "^Exec=$prefix/lib/scandroft/Scandroft /contextfolder %f$" "$verb" || fail "folder verb: $(cat "$verb")"
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/scandroft.desktop"
  desktop-file-validate "$verb"
fi
grep -q 'pattern="\*.mxu"' "$prefix/share/mime/packages/scandroft.xml" || fail "no MIME package"

status=0
bash "$source/tools/window_opens.sh" "$prefix/bin/Scandroft" "$tmp/window.log" || status=$?
[ "$status" = 0 ] || fail "the window ended with $status: $(grep -v 'file=' "$tmp/window.log" | tail -5)"
beside window "$tmp/window.log"
echo "installed and started twice"
