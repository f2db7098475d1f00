#!/usr/bin/env bash
# Esc while a picture's rows go to a slow printer stops the run with "Aborting print in"; the
# page with the picture printed before it still renders, with that picture only.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

dir="$E2E_WORK/pics"
make_res "$dir"
cd "$dir"
image A.GIF rose:
image B.PNG logo: -resize 50%
image C.PNG wizard:

ps="$E2E_WORK/out.ps"
OUT="$(slow_pipe "$ps" 0.02)"
start_pxr "$dir" /HFT
e2e_keys a
e2e_keys F1
e2e_wait_for 'Printing B\.PNG . image 2 of 3 on page 1' 30
e2e_keys Escape
e2e_wait_for 'Aborting print in B\.PNG' 30
e2e_wait_for 'All done' 10
row_is 22 "1 picture on 1 page sent to "
row_is 24 "Successful print A.GIF ─ image 1 of 3 on page 1"
e2e_screen | grep -q 'C\.PNG ─' && e2e_fail "the run went on after Esc"
e2e_keys x
wait_count showpage "$ps" 1 60
e2e_wait_for 'F1 to print' 10  # back in the selector, which drops keys typed before
leave_pxr
[ "$(gs_pages "$ps")" = 1 ] || e2e_fail "the page before Esc does not render"
[ "$(count '(A.GIF - ' "$ps")" = 1 ] || e2e_fail "A.GIF has no label"
[ "$(count '(B.PNG - ' "$ps")" = 0 ] || e2e_fail "the aborted picture got a label"
awk -v m="$(ink "$ps-1.pgm" 120 30 140 100)" 'BEGIN { exit !(m < 0.98) }' ||
  e2e_fail "the first frame is empty"
echo "job_escape: ok"
