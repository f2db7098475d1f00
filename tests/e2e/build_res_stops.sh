#!/usr/bin/env bash
# The build's assembly of PXR.RES stops when RESBOX cannot add a piece: it fails with what
# RESBOX said, and leaves no PXR.RES behind; with good pieces it makes the file.
set -euo pipefail
resbox="${PXR_BUILD_DIR:?}/RESBOX"
build_res="$(cd "$(dirname "$0")/../.." && pwd)/tools/build_res.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A build folder whose one piece tool writes a good piece and, when asked, a bad one after it.
mkdir -p "$work/build/tools"
first_piece=$(ls "$PXR_BUILD_DIR"/res/pieces/*.RES | head -n 1)
cat >"$work/build/tools/mkpiece_test" <<TOOL
#!/bin/sh
cp "$first_piece" "\$1/A_GOOD.RES"
[ -z "\${BAD_PIECE:-}" ] || printf 'not a resource file' >"\$1/B_BAD.RES"
TOOL
chmod +x "$work/build/tools/mkpiece_test"

"$build_res" "$work/build" "$resbox" mkpiece_test >"$work/out" 2>&1 ||
  fail "good pieces were refused: $(cat "$work/out")"
[ -s "$work/build/PXR.RES" ] || fail "no PXR.RES from good pieces"

status=0
BAD_PIECE=1 "$build_res" "$work/build" "$resbox" mkpiece_test >"$work/out" 2>&1 || status=$?
[ "$status" != 0 ] || fail "a piece RESBOX could not add did not stop the build"
grep -q "Error opening .*B_BAD.RES" "$work/out" || fail "RESBOX's message was not shown: $(cat "$work/out")"
[ ! -e "$work/build/PXR.RES" ] && [ ! -e "$work/build/res/PXR.RES" ] ||
  fail "an incomplete PXR.RES was left behind"
echo "build_res_stops: ok"
