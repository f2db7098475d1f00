#!/usr/bin/env bash
# Assembles PXR.RES with RESBOX: every piece tool writes its resource files into a folder,
# then RESBOX adds the pieces in name order.
set -euo pipefail
build="$1"
resbox="$2"
shift 2
pieces="$build/res/pieces"
rm -rf "$pieces"
mkdir -p "$pieces"
for tool in "$@"; do
  "$build/tools/$tool" "$pieces"
done
cd "$build/res"
rm -f PXR.RES
shopt -s nullglob
for piece in "$pieces"/*.RES; do
  "$resbox" PXR.RES /A "/F$piece" >/dev/null
done
[ -f PXR.RES ] || "$resbox" PXR.RES /A "/F$pieces/none" >/dev/null || true
cp -f PXR.RES "$build/PXR.RES" 2>/dev/null || : >"$build/PXR.RES"
