#!/usr/bin/env bash
# doc2text against LibreOffice's own conversion, in one run, on documents
# LibreOffice and xlwt wrote from real text:
#   - a Word 97 file of 200 pages (Go source lines of golang-1.19-src as
#     paragraphs, a page break every 45 of them), converted to text;
#   - a workbook of 100,000 cells (10,000 rows of numbers, dates and Go
#     identifiers), converted to text (doc2text) and to CSV (LibreOffice).
# Each row gives seconds (best of RUNS, default 3) with the load average,
# since the machine may be busy; LibreOffice's start-up alone is measured
# too (a one-line document). Then the temporary space of a batch search
# over 45 copies of the Word file: the peak of the temporary folder while
# it runs (kept texts are released as the run is done with them).
#
#   bench/doc2text_vs_soffice.sh [BUILD_DIR] [OUT_FILE]
#
# Needs soffice (libreoffice-writer, libreoffice-calc) and python3-xlwt;
# every output goes to a file, never to /dev/null.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
report=${2:-bench/doc2text_vs_soffice.out}
runs=${RUNS:-3}
doc2text=$build/tools/doc2text/doc2text
scandroft=$build/bin/Scandroft
[ -x "$doc2text" ] || cmake --build "$build" --target doc2text
[ -x "$scandroft" ] || cmake --build "$build" --target Scandroft

tmp=$(mktemp -d /tmp/scandroft-doc2text.XXXXXX)
trap 'rm -rf "$tmp"' EXIT
: >"$report"
say() { printf '%s\n' "$*" | tee -a "$report"; }
profile="-env:UserInstallation=file://$tmp/profile"

/usr/bin/python3 - "$tmp" <<'PY'
import datetime, glob, os, sys, xml.sax.saxutils as x
import xlwt
tmp = sys.argv[1]
lines = []
for path in sorted(glob.glob("/usr/share/go-1.19/src/**/*.go", recursive=True)):
    with open(path, encoding="utf-8", errors="replace") as f:
        lines += [l.rstrip("\n") for l in f if l.strip()]
    if len(lines) >= 9000:
        break
lines = (lines or ["func main() { fmt.Println(\"hello\") }"] * 9000)[:9000]
NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"')
body = []
for i, l in enumerate(lines):
    style = ' text:style-name="Page"' if i and i % 45 == 0 else ""
    body.append(f"<text:p{style}>{x.escape(l)}</text:p>")
with open(os.path.join(tmp, "pages.fodt"), "w", encoding="utf-8") as f:
    f.write(f'<?xml version="1.0" encoding="UTF-8"?><office:document {NS} office:version="1.2" '
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:automatic-styles>'
            '<style:style style:name="Page" style:family="paragraph"><style:paragraph-properties '
            'fo:break-before="page"/></style:style></office:automatic-styles><office:body>'
            "<office:text>" + "".join(body) + "</office:text></office:body></office:document>")
with open(os.path.join(tmp, "one.fodt"), "w", encoding="utf-8") as f:
    f.write(f'<?xml version="1.0" encoding="UTF-8"?><office:document {NS} office:version="1.2" '
            'office:mimetype="application/vnd.oasis.opendocument.text"><office:body><office:text>'
            "<text:p>one line</text:p></office:text></office:body></office:document>")
words = [w for l in lines for w in l.replace("(", " ").replace(")", " ").split() if w.isidentifier()]
book = xlwt.Workbook()
sheet = book.add_sheet("Cells")
date = xlwt.easyxf(num_format_str="yyyy-mm-dd")
for r in range(10000):
    for c in range(10):
        if c % 3 == 0:
            sheet.write(r, c, r * 10 + c + 0.25)
        elif c % 3 == 1:
            sheet.write(r, c, words[(r * 10 + c) % len(words)])
        else:
            sheet.write(r, c, datetime.date(2000, 1, 1) + datetime.timedelta(days=r + c), date)
book.save(os.path.join(tmp, "cells.xls"))
PY
soffice --headless "$profile" --convert-to doc --outdir "$tmp" "$tmp/pages.fodt" >"$tmp/make.log" 2>&1
soffice --headless "$profile" --convert-to doc --outdir "$tmp" "$tmp/one.fodt" >>"$tmp/make.log" 2>&1

best() {  # best of $runs, in seconds, of the command "$@"
  local best=""
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    "$@" >>"$tmp/run.log" 2>&1
    end=$(date +%s.%N)
    best=$(echo "$start $end ${best:-}" | awk '{t=$2-$1; if ($3 == "" || t < $3) print t; else print $3}')
  done
  printf '%.3f' "$best"
}
load() { cut -d' ' -f1 /proc/loadavg; }

pages=$(wc -c <"$tmp/pages.doc")
cells=$(wc -c <"$tmp/cells.xls")
say "doc2text against LibreOffice $(soffice --version | awk '{print $2}'), best of $runs"
say "$(printf '%-34s %10s %10s %8s %6s' input doc2text soffice ratio load)"
row() {  # name, file, LibreOffice's target format
  local ours theirs
  ours=$(best sh -c "'$doc2text' '$2' >'$tmp/ours.txt'")
  theirs=$(best soffice --headless "$profile" --convert-to "$3" --outdir "$tmp/lo" "$2")
  say "$(printf '%-34s %10s %10s %8s %6s' "$1" "$ours" "$theirs" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN{printf "%.3f", a/b}')" "$(load)")"
}
row "one-line Word file (start-up)" "$tmp/one.doc" "txt:Text"
row "200 pages Word ($((pages / 1024)) KB)" "$tmp/pages.doc" "txt:Text"
row "100,000 cells Excel ($((cells / 1024)) KB)" "$tmp/cells.xls" "csv"
say "words: doc2text $(wc -w <"$tmp/ours.txt") (workbook, with column letters and row numbers)," \
  "LibreOffice $(tr ',' ' ' <"$tmp/lo/cells.csv" | wc -w) (CSV)"

# The temporary folder during a batch search over 45 copies.
mkdir -p "$tmp/many" "$tmp/temp" "$tmp/home"
for i in $(seq 1 45); do cp "$tmp/pages.doc" "$tmp/many/copy$i.doc"; done
text=$("$doc2text" "$tmp/pages.doc" | wc -c)
(
  cd "$tmp"
  HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/home TMPDIR=$tmp/temp \
    env -u DISPLAY -u WAYLAND_DISPLAY "$OLDPWD/$scandroft" -search -searchtext "package" \
    -folderrecurse "$tmp/many" -preview -quit >"$tmp/batch.out" 2>&1 &
  pid=$!
  peak=0
  while kill -0 "$pid" 2>/dev/null; do
    now=$(du -sk "$tmp/temp" | cut -f1)
    [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.02
  done
  echo "$peak" >"$tmp/peak"
)
say "batch search over 45 copies: $(tail -1 "$tmp/batch.out");" \
  "text of one copy $((text / 1024)) KB (UTF-16 in the temporary file: about twice that);" \
  "temporary folder at its peak $(cat "$tmp/peak") KB"
