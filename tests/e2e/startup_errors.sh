#!/usr/bin/env bash
# PXR in a real terminal: the start-up failures and the option summary, each with its status.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
pieces="$build/res/pieces"
dir="$E2E_WORK/run"
mkdir -p "$dir"
cp "$build/PXR" "$dir/"

# expect STATUS REGEX ARGS...: runs PXR in $dir and checks the screen and the exit status.
expect() {
  local status="$1" pattern="$2"
  shift 2
  tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
  rm -f "$E2E_WORK/status"
  e2e_start "$dir" ./PXR "$@"
  local got
  got=$(e2e_wait_exit)
  e2e_screen | grep -Eq -- "$pattern" || e2e_fail "no /$pattern/ for PXR $*"
  [ "$got" = "$status" ] || e2e_fail "PXR $* ended with $got, not $status"
}

expect 1 '^Error loading PXR\.RES$'
expect 0 '^Pixorel command line parameter overrides:' '?'
expect 0 '^/BWD - beep when done in floppy mode +/BPN - don.t beep when done' '?x' /HLJ
e2e_screen | grep -q 'Error loading' && e2e_fail "the summary opened PXR.RES"

cp "$pieces/11_SCRD.RES" "$dir/PXR.RES"
expect 1 '^Error loading INIT$'
cp "$pieces/10_INIT.RES" "$dir/PXR.RES"
expect 1 '^Error loading SCRD$'
echo "ok"
