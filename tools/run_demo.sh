#!/usr/bin/env bash
# Starts PXR in a demo folder with the bundled sample images and PXR.RES beside them.
#   tools/run_demo.sh [BUILD_DIR]
# Printed pages go to LPT1.PRN in that folder unless PXR_LPT1 names another destination.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
demo="$build/demo"
mkdir -p "$demo"
shopt -s nullglob
images=("$source_dir"/demo/images/*)
if [ ${#images[@]} -gt 0 ]; then
  cp -f "${images[@]}" "$demo"/
else
  echo "run_demo: no sample images in demo/images yet" >&2
fi
cp -f "$build/PXR" "$build/PXR.RES" "$demo"/
cd "$demo"
exec ./PXR
