#!/usr/bin/env bash
# Assembles PXR.RES with RESBOX: every piece tool writes its resource files into a folder,
# then RESBOX adds the pieces in name order.
#
# Also assembles build/res/nodelay/PXR.RES, the same file with an INIT module that sets
# eject_delay to 0 (for benchmarks and demos that should not wait after each page).
set -euo pipefail
build="$1"
resbox="$2"
shift 2

# assemble PIECES_DIR OUTPUT: adds every piece of the folder, in name order, to a new OUTPUT.
# An add that fails (RESBOX reports its errors in its exit status) stops the build with what
# RESBOX said, and no incomplete file is left to be taken for a good one.
assemble() {
  local pieces="$1" out="$2" work said
  work=$(dirname "$out")
  mkdir -p "$work"
  rm -f "$out"
  shopt -s nullglob
  for piece in "$pieces"/*.RES; do
    if ! said=$(cd "$work" && "$resbox" "$(basename "$out")" /A "/F$piece"); then
      printf '%s\n' "$said" >&2
      echo "build_res: adding $piece to $out failed" >&2
      rm -f "$out" "$build/PXR.RES"
      exit 1
    fi
  done
  [ -f "$out" ] || : >"$out"
}

pieces="$build/res/pieces"
rm -rf "$pieces"
mkdir -p "$pieces"
for tool in "$@"; do
  "$build/tools/$tool" "$pieces"
done
assemble "$pieces" "$build/res/PXR.RES"
cp -f "$build/res/PXR.RES" "$build/PXR.RES"

if [ -x "$build/tools/mkpiece_modules" ]; then
  nodelay="$build/res/nodelay"
  rm -rf "$nodelay"
  mkdir -p "$nodelay/pieces"
  cp "$pieces"/*.RES "$nodelay/pieces"/ 2>/dev/null || true
  "$build/tools/mkpiece_modules" --eject-delay 0 --init-only "$nodelay/pieces"
  assemble "$nodelay/pieces" "$nodelay/PXR.RES"
fi
