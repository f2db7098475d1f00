#!/usr/bin/env bash
# Printer destinations that fail end the run by themselves within a few seconds, with the
# port's failure on the status row and the "All done" box; the selector goes on, and the next
# run to a destination that works again is a complete job that Ghostscript renders. A print
# command that fails after taking the job is reported after the run.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

dir="$E2E_WORK/pics"
make_res "$dir"
cd "$dir"
image A.PNG wizard:  # 8-bit samples: far more than a pipe holds
image B.GIF rose:

reader=""
stop_reader() { [ -z "$reader" ] || kill "$reader" 2>/dev/null || true; }
trap 'stop_reader; e2e_cleanup' EXIT

# fails_with TEXT: F1 on both files ends within five seconds with TEXT on the status row
# (after "Printer LPT1") and the All done box; a key returns to the selector.
fails_with() {
  e2e_keys a
  e2e_keys F1
  e2e_wait_for 'All done' 5
  row_is 22 "Printer LPT1 $1"
  e2e_screen | grep -q 'B\.GIF ─' && e2e_fail "the run went on after the failure"
  e2e_keys x
  e2e_wait_for 'F1 to print' 5
}

# prints_ok FILE PAGES: F1 on both files; FILE renders as PAGES pages once the job is in.
prints_ok() {
  e2e_keys a
  e2e_keys F1
  wait_count showpage "$1" 1 30
  e2e_wait_for 'F1 to print' 10
  e2e_screen | grep -q 'Printer LPT1' && e2e_fail "a failure was reported"
  [ "$(gs_pages "$1")" = "$2" ] || e2e_fail "$1 does not render as $2 page(s)"
}

# A FIFO that nobody reads; once a reader opens it, the next run goes through whole.
fifo="$E2E_WORK/lp.fifo"
mkfifo "$fifo"
OUT="$fifo"
start_pxr "$dir" /HFT
fails_with "has no reader: $fifo"
cat "$fifo" >"$E2E_WORK/fifo.ps" &
reader=$!
prints_ok "$E2E_WORK/fifo.ps" 1
leave_pxr

# A device that does not exist is reported, twice, and never created.
OUT=/dev/pxr-no-lp
start_pxr "$dir" /HFT
fails_with "can't be opened (No such file or directory): $OUT"
fails_with "can't be opened (No such file or directory): $OUT"
leave_pxr
[ ! -e "$OUT" ] || { rm -f "$OUT"; e2e_fail "the device path was created"; }

# Print commands that end before the job does.
OUT='|false'
start_pxr "$dir" /HFT
fails_with "command ended early (status 1): false"
leave_pxr
OUT='|head -c 5000 >/dev/null'
start_pxr "$dir" /HFT
fails_with "command ended early (status 0): head -c 5000 >/dev/null"
leave_pxr

# A command that takes the whole job and then fails: reported after the run, once.
OUT="|cat >$E2E_WORK/t.ps; exit 3"
start_pxr "$dir" /HFT
e2e_keys a
e2e_keys F1
e2e_wait_for 'All done' 20
row_is 22 "Printer LPT1 command failed (status 3): cat >$E2E_WORK/t.ps; exit 3"
row_is 23 "Successful print B.GIF ─ image 2 of 2 on page 1"
e2e_keys x
e2e_wait_for 'F1 to print' 5
e2e_screen | grep -q 'Printer LPT1' && e2e_fail "the failure was reported twice"
leave_pxr
[ "$(gs_pages "$E2E_WORK/t.ps")" = 1 ] || e2e_fail "the job the command took does not render"

# A file destination that fills up (a file size limit stands for the full disk): the failed
# run is taken out of the file again and the status row says so; the earlier run stays whole,
# and once there is room the next run follows it: the whole file renders in Ghostscript.
out="$E2E_WORK/limited.ps"
e2e_start "$dir" bash -c "echo \$\$ > '$E2E_WORK/pxr.pid'; exec env PXR_LPT1='$out' ./PXR /HFT"
e2e_wait_for '\[ Page 1 of' 10
prints_ok "$out" 1
before=$(stat -c %s "$out")
prlimit --pid "$(cat "$E2E_WORK/pxr.pid")" --fsize=$((before + 65536)):unlimited
fails_with "out of room (File too large), run not kept: "
[ "$(stat -c %s "$out")" = "$before" ] || e2e_fail "the failed run stayed in the file"
prlimit --pid "$(cat "$E2E_WORK/pxr.pid")" --fsize=unlimited
e2e_keys a
e2e_keys F1
wait_count showpage "$out" 2 30
e2e_wait_for 'F1 to print' 10
leave_pxr
[ "$(gs_pages "$out")" = 2 ] || e2e_fail "the file with the run after the failure does not render"
echo "job_printer_faults: ok"
