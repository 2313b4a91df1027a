#!/usr/bin/env bash
# The HTML renderer's load and layout of hostile documents (10,000-deep lists, nested
# tables, sizes of 2x10^9, huge borders, 1,000 cells spanning 1,000 columns, a 1 MB word,
# an empty table with a height, 20,000 floating tables, 200,000 tabs in preformatted
# text), each against the baseline of plain words of the same
# length measured in the same run; then a help page at the 200,000-item bound measured
# with the renderer's GDI back-end against a GDI canvas that makes a font for every
# measured text. Prints one ratio a document: document / baseline.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_init html-layout
exe=$(bench_exe bench_html_layout)
wine "$exe" | tr -d '\r' | while read -r name measured baseline base; do
  echo "$name: ${measured} ms, $baseline ${base} ms" >&2
  bench_ratio "$name vs $baseline" "$measured" "$base"
done
