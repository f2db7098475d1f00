#!/usr/bin/env bash
# A picture abandoned with Esc as the first of its page is on that page: the page is ended
# before the next run's picture, which gets a clean page of its own. (A LaserJet picture fits
# in the port's buffer whole, so Esc cannot meet its rows here; the print job's unit tests
# rebuild the PCL pages of the same case.)
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

# A short host folder, so that its DOS form (in the labels) is a plain 8.3 path whatever
# other folders stand beside it.
dir=$(mktemp -d /tmp/pxaXXXXX)
trap 'rm -rf "$dir"; e2e_cleanup' EXIT
make_res "$dir"
cd "$dir"
image A.PNG wizard:
image B.GIF rose:

# slow_appender FILE: as slow_pipe, but each run's job is appended to FILE.
slow_appender() {
  printf '|perl -e %q >> %q' \
    '$|=1; while (read(STDIN, $b, 4096)) { print $b; select(undef, undef, undef, 0.02) }' "$1"
}

# abandon_then_print: run 1 prints A.PNG and Esc abandons it while its rows go out; run 2
# prints B.GIF alone. The list is "..", A.PNG, B.GIF; the highlight starts on "..".
abandon_then_print() {
  e2e_keys Down t
  e2e_keys F1
  e2e_wait_for 'Printing A\.PNG' 30
  e2e_keys Escape
  e2e_wait_for 'Aborting print in A\.PNG' 30
  e2e_wait_for 'All done' 60
  e2e_keys x
  e2e_wait_for 'F1 to print' 10
  e2e_keys c t
  e2e_keys F1
}

# PostScript: two pages, the second the same as B.GIF printed alone.
ps="$E2E_WORK/out.ps"
OUT="$(slow_appender "$ps")"
start_pxr "$dir" /HFT
abandon_then_print
wait_count showpage "$ps" 2 60
e2e_wait_for 'F1 to print' 10  # back in the selector, which drops keys typed before
leave_pxr
[ "$(gs_pages "$ps")" = 2 ] || e2e_fail "not two pages"
OUT="$E2E_WORK/alone.ps"
start_pxr "$dir" /HFT
e2e_keys Down Down t
e2e_keys F1
wait_count showpage "$OUT" 1 30
e2e_wait_for 'F1 to print' 10
leave_pxr
[ "$(gs_pages "$OUT")" = 1 ] || e2e_fail "B.GIF alone does not render"
cmp -s "$ps-2.pgm" "$OUT-1.pgm" || e2e_fail "the second page is not B.GIF's page alone"

echo "job_abandoned: ok"
