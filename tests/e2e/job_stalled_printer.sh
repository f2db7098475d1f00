#!/usr/bin/env bash
# A print command that never reads its input: once the pipe and the port's buffer are full,
# one Esc ends the run within a second ("Aborting print in" and the All done box), and so
# does SIGTERM, which ends the program with status 143.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

dir="$E2E_WORK/pics"
make_res "$dir"
cd "$dir"
image A.PNG wizard:  # 8-bit samples: far more than a pipe and the port's buffer hold
image B.PNG wizard: -flop

# Each command writes its process id down, so that the test ends its own sleepers.
sleepers="$E2E_WORK/sleepers"
stop_sleepers() {
  [ -s "$sleepers" ] && xargs kill <"$sleepers" 2>/dev/null
  e2e_cleanup
}
trap stop_sleepers EXIT
OUT="|echo \$\$ >>$sleepers; exec sleep 100"

now_ms() { date +%s%3N; }

# stalled: F1 on both files, then a moment for the pipe and the buffer to fill up.
stalled() {
  e2e_keys a
  e2e_keys F1
  e2e_wait_for 'Printing A\.PNG . image 1 of 2' 10
  sleep 1
  e2e_screen | grep -q 'Printing A\.PNG . image 1 of 2' || e2e_fail "the printer did not stall"
}

# within_second WHAT TEST...: waits until TEST succeeds; fails when that took over a second.
within_second() {
  local what="$1" start
  shift
  start=$(now_ms)
  while ! "$@"; do
    [ $(($(now_ms) - start)) -lt 5000 ] || e2e_fail "$what: not after five seconds"
    sleep 0.02
  done
  local took=$(($(now_ms) - start))
  echo "$what: ${took} ms"
  [ "$took" -le 1000 ] || e2e_fail "$what took $took ms"
}

run_ended() { e2e_screen | grep -q 'All done'; }
program_ended() { [ -s "$E2E_WORK/status" ]; }

start_pxr "$dir" /HFT
stalled
e2e_keys Escape
within_second "Esc at a stalled printer" run_ended
row_is 22 "Aborting print in A.PNG"
e2e_keys x
e2e_wait_for 'F1 to print' 5

stalled
pid=$(pgrep -P "$(tmux display -p -t "$E2E_SESSION" '#{pane_pid}')" -x PXR)
kill -TERM "$pid"
within_second "SIGTERM at a stalled printer" program_ended
[ "$(cat "$E2E_WORK/status")" = 143 ] || e2e_fail "PXR ended with $(cat "$E2E_WORK/status")"
echo "job_stalled_printer: ok"
