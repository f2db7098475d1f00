#!/usr/bin/env bash
# Starts PXR in a demo folder with the bundled sample images and PXR.RES beside them.
set -euo pipefail
build="${1:-build}"
demo="$build/demo"
mkdir -p "$demo"
cp -f demo/images/* "$demo"/ 2>/dev/null || true
cp -f "$build/PXR" "$build/PXR.RES" "$demo"/
cd "$demo"
./PXR
