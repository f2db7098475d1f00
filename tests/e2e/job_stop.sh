#!/usr/bin/env bash
# SIGTERM, SIGHUP (sent, and a terminal that really closes) and SIGQUIT stop PXR as Esc would:
# the job on the destination is complete and renders with Ghostscript, a later run appended
# after it renders too, the temporary image file is gone, the terminal is restored (normal
# screen, visible cursor, echo and canonical mode) and the status is 128 + the signal. A crash
# restores the terminal and removes the temporary file too.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

dir="$E2E_WORK/pics"
make_res "$dir"
cd "$dir"
# Thirty large photographs (links to one), so that the run lasts long after the signal.
convert -size 1400x1400 gradient:white-black -swirl 300 -quality 85 "$E2E_WORK/big.jpg"
for i in $(seq -w 1 30); do ln "$E2E_WORK/big.jpg" "P$i.JPG"; done
TEMP_FILE="$dir/TEMP_\$\$\$.\$\$\$"

# run_pxr OUT ARGS...: PXR in $dir printing to OUT, with too little conventional memory for a
# picture, so that each one goes through the temporary file; when it ends, its status and then
# what stty -a says of the terminal are written to files.
run_pxr() {
  local out="$1" cmd
  shift
  printf -v cmd '%q ' "$@"
  tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
  rm -f "$E2E_WORK/status" "$E2E_WORK/stty"
  tmux new-session -d -s "$E2E_SESSION" -x 80 -y 25 -c "$dir" \
    "env TERM=xterm-256color TEMP= PXR_CONV_KB=200 PXR_LPT1=$(printf %q "$out") ./PXR $cmd; echo \$? > '$E2E_WORK/status'; stty -a > '$E2E_WORK/stty'; sleep 30"
  e2e_wait_for '\[ Page 1 of' 10
}

pxr_pid() {
  pgrep -P "$(tmux display -p -t "$E2E_SESSION" '#{pane_pid}')" -x PXR
}

# print_all FILE N: tags everything, presses F1 and waits until N pictures are in FILE.
print_all() {
  e2e_keys a F1
  wait_count 'JPG - ' "$1" "$2" 30
}

pane() { tmux display -p -t "$E2E_SESSION" "#{$1}"; }

# ended_with STATUS: PXR ended with STATUS and gave the terminal back as it found it.
ended_with() {
  local status
  status=$(e2e_wait_exit 30)
  [ "$status" = "$1" ] || e2e_fail "PXR ended with $status, not $1"
  for _ in $(seq 50); do [ -s "$E2E_WORK/stty" ] && break; sleep 0.1; done
  grep -Eq '(^| )icanon( |;|$)' "$E2E_WORK/stty" || e2e_fail "canonical mode not restored"
  grep -Eq '(^| )echo( |;|$)' "$E2E_WORK/stty" || e2e_fail "echo not restored"
  [ "$(pane alternate_on)" = 0 ] || e2e_fail "still on the alternate screen"
  [ "$(pane cursor_flag)" = 1 ] || e2e_fail "the cursor is still hidden"
  [ ! -e "$TEMP_FILE" ] || e2e_fail "the temporary image file was left behind"
}

# renders FILE PAGES: Ghostscript renders FILE whole, with PAGES pages.
renders() {
  local pages
  pages=$(gs_pages "$1")
  [ "$pages" = "$2" ] || e2e_fail "$1 renders $pages pages, not $2"
}

# append_run FILE: a later run of two pictures appended to FILE.
append_run() {
  run_pxr "$1" /VIR /FIT /HFT
  # Counted before the keys: the two pictures may be printed before a count after them.
  local before
  before=$(count 'JPG - ' "$1")
  e2e_keys t t t F1  # the cursor starts on ".."
  wait_count 'JPG - ' "$1" "$((before + 2))" 30
  leave_pxr
}

# ---------------------------------------------------------------- SIGTERM, file destination
ps="$E2E_WORK/term.ps"
run_pxr "$ps" /VIR /FIT /HFT
print_all "$ps" 2
kill -TERM "$(pxr_pid)"
ended_with 143
stopped_at=$(count 'JPG - ' "$ps")
[ "$stopped_at" -lt 30 ] || e2e_fail "the run went on to the end"
renders "$ps" 1
append_run "$ps"
renders "$ps" 2

# ---------------------------------------------------------------- SIGHUP, a spooler pipe
spool="$E2E_WORK/spool.ps"
run_pxr "|cat > $(printf %q "$spool")" /VIR /FIT /HFT
print_all "$spool" 2
kill -HUP "$(pxr_pid)"
ended_with 129
renders "$spool" 1

# ---------------------------------------------------------------- the terminal closes
closed="$E2E_WORK/closed.ps"
run_pxr "|cat > $(printf %q "$closed")" /VIR /FIT /HFT
print_all "$closed" 2
pid=$(pxr_pid)
tmux kill-session -t "$E2E_SESSION"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && e2e_fail "PXR goes on without its terminal"
[ ! -e "$TEMP_FILE" ] || e2e_fail "the temporary image file was left behind"
for _ in $(seq 50); do pgrep -f "cat > $closed" >/dev/null || break; sleep 0.1; done
renders "$closed" 1

# ---------------------------------------------------------------- SIGQUIT in the selector
run_pxr "$E2E_WORK/quit.ps"
kill -QUIT "$(pxr_pid)"
ended_with 131
e2e_screen | grep -q 'Hit Y to exit' && e2e_fail "the exit question was asked"

# ---------------------------------------------------------------- crashes
for sig in SEGV ABRT; do
  crash="$E2E_WORK/crash-$sig.ps"
  run_pxr "$crash" /VIR /FIT /HFT
  e2e_keys a F1
  for _ in $(seq 100); do [ -e "$TEMP_FILE" ] && break; sleep 0.05; done
  [ -e "$TEMP_FILE" ] || e2e_fail "no temporary image file to remove"
  kill "-$sig" "$(pxr_pid)"
  ended_with $((128 + $(kill -l "$sig")))
done
echo "job_stop: ok"
