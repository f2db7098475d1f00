#!/usr/bin/env bash
# PXR with the built PXR.RES draws its screen and leaves through the exit screen: the
# ownership notice on a cleared terminal, exit status 0.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
dir="$E2E_WORK/run"
mkdir -p "$dir"
cp "$build/PXR" "$build/PXR.RES" "$dir/"

e2e_start "$dir" ./PXR
# The file selector is left with Esc and Y; keys reaching a program that has already ended
# go to the waiting shell command and change nothing.
for _ in 1 2 3 4 5; do
  [ -f "$E2E_WORK/status" ] && break
  sleep 0.5
  e2e_keys Escape
  sleep 0.3
  e2e_keys y
done
status=$(e2e_wait_exit)
[ "$status" = 0 ] || e2e_fail "PXR ended with $status"
e2e_wait_for '^Pixorel catalogue printer - \(c\) Pixorel developers'
echo "ok"
