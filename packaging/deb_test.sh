#!/usr/bin/env bash
# Installs a Scandroft package on this machine, searches a PDF and an archive
# with the installed program, converts the PDF with scandroft-doc2text,
# opens its window (offscreen), asks the MIME
# database for the type of an action file, then removes the package and
# checks that nothing of it is left:
#   packaging/deb_test.sh PACKAGE.deb
# Needs root (or sudo without a password); refuses to run when a package
# named scandroft is installed already.
set -euo pipefail
deb=$(realpath "$1")
source=$(cd "$(dirname "$0")/.." && pwd)
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo -n)
fail() { echo "FAIL: $*" >&2; exit 1; }
if dpkg-query -W -f='${Status}' scandroft 2>/dev/null | grep -q 'ok installed'; then
  fail "a scandroft package is installed already; this test would remove it"
fi

tmp=$(mktemp -d)
installed=0
cleanup() {
  [ "$installed" = 0 ] || "${sudo[@]}" dpkg --purge scandroft > /dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "$deb" \
  > "$tmp/install.log" 2>&1 || fail "install: $(tail -20 "$tmp/install.log")"
installed=1
dpkg-query -L scandroft > "$tmp/files"

export HOME=$tmp/home XDG_DATA_HOME=$tmp/data XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
mkdir -p "$HOME" "$tmp/docs"
mkdir -m 700 "$XDG_RUNTIME_DIR"
cp "$source/tests/conversion/fixtures/compressed.pdf" "$tmp/docs/"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").writestr("in.txt", "Köln\n")' "$tmp/docs/a.zip"
[ "$(command -v Scandroft)" = /usr/bin/Scandroft ] || fail "Scandroft is not /usr/bin/Scandroft"
# beside MODULE LOG: the loader's log (LD_DEBUG=files) names the module in
# the installed folder.
beside() {
  grep -q "file=/usr/lib/scandroft/libscandroft_$1.so \[0\];  generating link map" "$2" ||
    fail "the $1 module was not loaded from /usr/lib/scandroft: $(grep -m 3 "scandroft_$1" "$2")"
}
LD_DEBUG=files Scandroft -search -searchtext 'Köln' -literal -optarchives 1 -folderrecurse "$tmp/docs" -preview \
  -save "$tmp/out.txt" -quit > "$tmp/run.log" 2>&1 || fail "run ended with $?: $(grep -v 'file=' "$tmp/run.log")"
grep -q "compressed.pdf" "$tmp/out.txt" || fail "the PDF was not searched: $(cat "$tmp/out.txt")"
grep -q "a.zip::in.txt" "$tmp/out.txt" || fail "the archive was not searched: $(cat "$tmp/out.txt")"
beside pdf "$tmp/run.log"
beside zip "$tmp/run.log"
# The installed tools under names no other package uses.
[ "$(command -v scandroft-doc2text)" = /usr/bin/scandroft-doc2text ] ||
  fail "scandroft-doc2text is not /usr/bin/scandroft-doc2text"
scandroft-doc2text "$tmp/docs/compressed.pdf" > "$tmp/doc2text.out" 2>&1 ||
  fail "scandroft-doc2text ended with $?: $(cat "$tmp/doc2text.out")"
grep -q "^kind 1 (PDF)" "$tmp/doc2text.out" || fail "scandroft-doc2text printed: $(cat "$tmp/doc2text.out")"
[ "$(command -v scandroft-resultstext)" = /usr/bin/scandroft-resultstext ] ||
  fail "scandroft-resultstext is not /usr/bin/scandroft-resultstext"
status=0
bash "$source/tools/window_opens.sh" /usr/bin/Scandroft "$tmp/window.log" || status=$?
[ "$status" = 0 ] || fail "the window ended with $status: $(grep -v 'file=' "$tmp/window.log" | tail -5)"
beside window "$tmp/window.log"

# The type by name, as the desktop finds it (xdg-mime without a desktop falls
# back to file(1), which reads only the content).
printf '<?xml version="1.0"?>\n<action/>\n' > "$tmp/docs/job.mxa"
type_of() {
  if command -v gio > /dev/null; then
    gio info -a standard::content-type "$1" | sed -n 's/^ *standard::content-type: //p'
  else
    grep -q ':application/x-scandroft-action:\*\.mxa$' /usr/share/mime/globs2 &&
      echo application/x-scandroft-action
  fi
  return 0
}
type=$(type_of "$tmp/docs/job.mxa")
[ "$type" = application/x-scandroft-action ] || fail "an .mxa file is of type '$type'"
# The desktop database names the program for its types.
if command -v update-desktop-database > /dev/null; then
  grep -q '^application/x-scandroft-action=.*scandroft.desktop' /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database does not name scandroft.desktop for action files"
fi

"${sudo[@]}" dpkg --purge scandroft > "$tmp/remove.log" 2>&1 || fail "remove: $(cat "$tmp/remove.log")"
installed=0
left=""
while IFS= read -r path; do
  [ -d "$path" ] && [ ! -L "$path" ] && continue  # shared folders such as /usr/share stay
  { [ -e "$path" ] || [ -L "$path" ]; } && left+="$path "
done < "$tmp/files"
[ -z "$left" ] || fail "left after removal: $left"
[ ! -d /usr/lib/scandroft ] && [ ! -d /usr/share/scandroft ] || fail "the package's folders are left"
type=$(type_of "$tmp/docs/job.mxa")
[ "$type" != application/x-scandroft-action ] || fail "the MIME type outlived the package"
! grep -qs 'scandroft.desktop' /usr/share/applications/mimeinfo.cache ||
  fail "the desktop database still names scandroft.desktop"
echo "package installed, searched with, and removed without a trace"
