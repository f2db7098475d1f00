#!/usr/bin/env bash
# PostScript jobs are whole documents that the real tools read: two runs of three landscape
# pages appended to one file hold two complete documents; Ghostscript renders them without a
# word, psselect picks page 2 of a run, ps2pdf makes as many PDF pages as the run printed.
# Printing into "|ps2pdf - catalogue.pdf" makes a PDF of each run.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

small_pictures 31  # three landscape pages: 15 + 15 + 1

# print_all DONE ARGS...: PXR with LPT1 going to $OUT, every file tagged and printed with F1;
# the run is over when the command DONE succeeds and the selector is back. (A run of small
# pictures can end between two looks at the screen, so its messages are no sign of it.)
print_all() {
  local done="$1" waited=0
  shift
  start_pxr "$dir" "$@"
  e2e_keys a
  e2e_keys F1
  until "$done"; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt 300 ] || e2e_fail "the run did not end ($done)"
  done
  e2e_wait_for 'F1 to print' 60
  leave_pxr
}
runs_ended=0
run_in_file() { [ "$(count '%%EOF' "$OUT")" -gt "$runs_ended" ] && runs_ended=$((runs_ended + 1)); }
pdf_made() { pdfinfo catalogue.pdf >"$E2E_WORK/pdfinfo.txt" 2>/dev/null; }

OUT="$E2E_WORK/runs.ps"
print_all run_in_file /PSC /LAN /PGY /DTY
print_all run_in_file /PSC /LAN /PGY /DTN
[ "$(count '%!PS-Adobe-3.0' "$OUT")" = 2 ] || e2e_fail "not two documents"
[ "$(grep -ac '^%%Page: ' "$OUT")" = 6 ] || e2e_fail "not six page comments"
[ "$(grep -a '^%%Pages: [0-9]' "$OUT" | tr -d '\r' | tr '\n' ' ')" = '%%Pages: 3 %%Pages: 3 ' ] ||
  e2e_fail "the trailers do not count three pages each"
[ "$(tail -c 7 "$OUT" | tr -d '\r\n')" = '%%EOF' ] || e2e_fail "the file does not end a document"

# Each run on its own, as the file holds them.
csplit -s -z -f "$E2E_WORK/run" "$OUT" '/^%!PS-Adobe-3.0/' '{*}'
[ -f "$E2E_WORK/run01" ] && [ ! -f "$E2E_WORK/run02" ] || e2e_fail "csplit did not find two runs"
for run in "$E2E_WORK/run00" "$E2E_WORK/run01"; do
  said=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$run" 2>&1)
  [ -z "$said" ] || e2e_fail "Ghostscript says: $said"
  [ "$(gs_pages "$run")" = 3 ] || e2e_fail "$run does not render as three pages"
done
psselect -q -p2 "$E2E_WORK/run00" "$E2E_WORK/second.ps"
[ "$(gs_pages "$E2E_WORK/second.ps")" = 1 ] || e2e_fail "psselect did not give one page"
text=$(e2e_page_text "$E2E_WORK/second.ps")
number() { grep -Eq "(^|[[:space:]])$1([[:space:]]|\$)" <<<"$text"; }  # the page number alone
number P2 && ! number P1 && ! number P3 || e2e_fail "psselect's page is not page 2"
grep -q 'P13.GIF - 70 by 46 - 256 colours' <<<"$text" || e2e_fail "page 2 lacks its first picture"
ps2pdf "$E2E_WORK/run01" "$E2E_WORK/run01.pdf"
pdfinfo "$E2E_WORK/run01.pdf" | grep -q '^Pages: *3$' || e2e_fail "ps2pdf did not make three pages"

# A PDF destination: sixteen pictures make two pages of one PDF.
rm -f P1[4-9].GIF P2*.GIF
OUT='|ps2pdf - catalogue.pdf'
print_all pdf_made /PSC /LAN /PGY /DTY
grep -q '^Pages: *2$' "$E2E_WORK/pdfinfo.txt" || e2e_fail "catalogue.pdf is not two pages"
grep -q '^Page size: *612 x 792 pts (letter)' "$E2E_WORK/pdfinfo.txt" ||
  e2e_fail "catalogue.pdf is not on Letter paper"
pdftotext catalogue.pdf - | grep -q 'P13.GIF - 70 by 46 - 256 colours' ||
  e2e_fail "catalogue.pdf lacks a label"
echo "print_documents: ok"
