#!/usr/bin/env bash
# While a picture is decoded, dithered and printed, PXR asks the terminal whether a key is
# waiting at most every few milliseconds, not at every line: a picture of 8000 lines costs far
# fewer poll calls than it has lines. (Esc during a print: job_escape.sh.)
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

command -v strace >/dev/null || { echo "job_key_polls: skipped, no strace"; exit 77; }
strace -f -qq -o /dev/null true 2>/dev/null || { echo "job_key_polls: skipped, no ptrace"; exit 77; }

dir="$E2E_WORK/pics"
make_res "$dir"
cd "$dir"
image TALL.PGM -size 800x8000 gradient:
OUT="$E2E_WORK/out.ps"
polls="$E2E_WORK/polls"
e2e_start "$dir" env PXR_LPT1="$OUT" strace -f -qq -o "$polls" \
  -e trace=poll,ppoll,select,pselect6,epoll_wait,epoll_pwait ./PXR /PSC /FIT /DIF
e2e_wait_for '\[ Page 1 of' 20
e2e_keys a
e2e_keys F1
wait_count showpage "$OUT" 1 60
e2e_wait_for 'F1 to print' 20
leave_pxr
[ "$(count 'dopic' "$OUT")" = 2 ] || e2e_fail "the picture was not printed"
# 8000 decoded lines, 720 dithered and 720 printed rows; the selector's own waits for keys
# add a few dozen.
asked=$(grep -c -E '^[0-9]+ +(poll|ppoll|select|pselect6|epoll_wait|epoll_pwait)\(' "$polls" || true)
[ "$asked" -lt 2000 ] || e2e_fail "the terminal was asked $asked times for 9440 lines"
echo "job_key_polls: ok ($asked questions for 9440 lines)"
