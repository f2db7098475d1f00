#!/usr/bin/env bash
# Seventeen files in portrait: the sixteenth fills page 1, which goes out whole and is ejected
# at once with the countdown; page 2 holds one picture and is ejected when the run ends.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

dir="$E2E_WORK/pics"
make_res "$dir" 2
cd "$dir"
image P00.GIF rose: -resize 50%
for i in $(seq -w 1 16); do cp P00.GIF "P$i.GIF"; done

ps="$E2E_WORK/out.ps"
OUT="$ps"
start_pxr "$dir" /POR
e2e_keys a
e2e_keys F1
e2e_wait_for 'Waiting for page eject - 2' 30
row_is 23 "Printing P15.GIF ─ image 16 of 17 on page 1"
# The whole page has gone to the printer before the countdown for its eject.
[ "$(count showpage "$ps")" = 1 ] || e2e_fail "the page end is held back during the countdown"
e2e_wait_for 'Waiting for page eject - 1' 5
e2e_wait_for 'F1 to print' 30
leave_pxr
[ "$(gs_pages "$ps")" = 2 ] || e2e_fail "not two pages"
[ "$(count showpage "$ps")" = 2 ] || e2e_fail "not two page ends"
[ "$(count '(P1)' "$ps")" = 1 ] && [ "$(count '(P2)' "$ps")" = 1 ] || e2e_fail "page numbers"
# Page 2: the first portrait frame (x 20, top 792 - 597 - 173 = 22) has ink, the second none.
page2="$ps-2.pgm"
awk -v m="$(ink "$page2" 24 30 130 160)" 'BEGIN { exit !(m < 0.98) }' || e2e_fail "page 2 empty"
awk -v m="$(ink "$page2" 168 30 130 160)" 'BEGIN { exit !(m > 0.999) }' ||
  e2e_fail "page 2 holds more than one picture"
echo "job_pages: ok"
