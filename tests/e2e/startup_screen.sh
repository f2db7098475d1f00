#!/usr/bin/env bash
# PXR with the built PXR.RES draws its screen (file list, banner, key legend), survives a keyboard break, and leaves through
# the exit screen (the ownership notice on a cleared terminal) with exit status 0.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
dir="$E2E_WORK/run"
mkdir -p "$dir"
cp "$build/PXR" "$build/PXR.RES" "$dir/"
printf 'GIF89a' >"$dir/SAMPLE.GIF"

e2e_start "$dir" ./PXR
e2e_wait_for '\[ \? for help \]'
e2e_wait_for 'SAMPLE\.GIF'
# The title banner on row 21 and the key legend on rows 22 to 24.
e2e_screen | sed -n 22p | grep -q 'Pixorel Catalogue Printer  Version 3\.0' ||
  e2e_fail "no title banner on row 21"
e2e_screen | sed -n 23p | grep -q 'F1 to print.*F2 floppy mode.*Esc to quit' ||
  e2e_fail "no key legend on row 22"

# Ctrl-C once the screen is known only parks the cursor: the program goes on.
e2e_keys C-c
sleep 0.5
[ ! -f "$E2E_WORK/status" ] || e2e_fail "a keyboard break ended the program"
e2e_wait_for '\[ \? for help \]' 2

e2e_keys Escape
e2e_wait_for 'Hit Y to exit'
e2e_keys y
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "PXR ended with $status"
e2e_wait_for '^Pixorel catalogue printer - \(c\) Pixorel developers'
e2e_screen | grep -q 'for help' && e2e_fail "the exit screen was not cleared"
echo "ok"
