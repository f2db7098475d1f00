#!/usr/bin/env bash
# The configuration block is the executable's own data: a copy of PXR whose stored
# program_path is patched at the installer's offset looks for PXR.RES in that directory.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
offset=$(sed -n 's/.*CONFIG_FILE_OFFSET = \([0-9]*\)u;.*/\1/p' "$build/generated/config_offset.h")
[ -n "$offset" ] && [ "$offset" -gt 0 ] || e2e_fail "no configuration block offset"

# A short host folder so that its DOS form is a valid 8.3 path.
base=$(mktemp -d /tmp/pxcXXXXX)
trap 'rm -rf "$base"; e2e_cleanup' EXIT
mkdir -p "$base/RES" "$base/RUN"

cp "$build/res/pieces/11_SCRD.RES" "$base/RES/PXR.RES"
cp "$build/PXR" "$base/RUN/PXR"
cp "$build/PXR" "$base/RUN/PXRPATCH"

stored=$(dd if="$base/RUN/PXR" bs=1 skip="$offset" count=4 2>/dev/null)
[ "$stored" = "PXR_" ] || e2e_fail "the block is not at offset $offset"

dos_path="C:$(echo "$base/RES/" | tr '/' '\\' | tr '[:lower:]' '[:upper:]')"
printf '%s\0' "$dos_path" | dd of="$base/RUN/PXRPATCH" bs=1 seek=$((offset + 33)) conv=notrunc 2>/dev/null

run() {
  tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
  rm -f "$E2E_WORK/status"
  e2e_start "$base/RUN" "./$1"
  status=$(e2e_wait_exit)
}

run PXR
[ "$status" = 1 ] || e2e_fail "unpatched copy ended with $status"
e2e_wait_for '^Error loading PXR\.RES$'
run PXRPATCH
[ "$status" = 1 ] || e2e_fail "patched copy ended with $status"
e2e_wait_for '^Error loading INIT$'
echo "ok"
