#!/usr/bin/env bash
# Printing to PDF through the Qt printer: wall time and pages for 10,000
# and 100,000 lines of C++-like text coloured by the C++ scheme, in the
# default print font (Courier New 10 on A4), with a page header. The time
# per 1,000 lines should stay flat as the text grows ten times.
#
#   bench/print_pdf.sh [BUILD_DIR]
#
# Removes its files afterwards (KEEP=1 keeps them).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program=$build/tools/printtool/printtool
[ -x "$program" ] || cmake --build "$build" --target printtool
export QT_QPA_PLATFORM=offscreen

dir=$(mktemp -d /tmp/scandroft-print.XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$dir"' EXIT
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for lines in 10000 100000; do
  awk -v n="$lines" 'BEGIN { for (i = 0; i < n; i++)
    printf "int value_%d = %d * 3;  // line %d of the \"bench\" text\n", i, i, i }' > "$dir/text.cpp"
  start=$(date +%s.%N)
  pages=$("$program" "$dir/text.cpp" "$dir/out.pdf" --scheme C++ --header 'Page %P of %N' 2>/dev/null |
    awk '$1 == "pages" { print $2 }')
  end=$(date +%s.%N)
  awk -v l="$lines" -v p="$pages" -v s="$start" -v e="$end" -v b="$(stat -c %s "$dir/out.pdf")" \
    'BEGIN { printf "%7d lines  %5d pages  %8.2f s  %.3f s per 1000 lines  %.1f MB of PDF\n",
             l, p, e - s, (e - s) * 1000 / l, b / 1e6 }'
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
