#!/usr/bin/env bash
# Damaged pictures from the real PXR in a tmux terminal, one rule for every format: a PNG cut
# inside its picture data, a progressive JPEG cut and given its end marker again, and a
# baseline JPEG whose end is zeros (a copy cut short into a file of its full size) are each
# reported on the status row as "File error while reading NAME" and take no frame; the sound
# pictures beside them (a GIF, and a TIFF of 64-bit floating-point RGB in three planes) print.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
export LC_ALL=C

e2e_short_dir pxd
base="$E2E_SHORT"
cd "$base"
convert rose: -resize 300x200! AGOOD.GIF
convert rose: -define quantum:format=floating-point -depth 64 -compress zip \
  -define tiff:predictor=3 -interlace plane BPLANES.TIF
convert rose: -resize 300x200! whole.png
head -c "$(($(stat -c %s whole.png) * 6 / 10))" whole.png > CUT.PNG
convert rose: -resize 900x600! -interlace JPEG whole.jpg
{ head -c "$(($(stat -c %s whole.jpg) * 6 / 10))" whole.jpg; printf '\377\331'; } > ENDED.JPG
convert rose: -resize 900x600! whole.jpg
size=$(stat -c %s whole.jpg)
{ head -c "$((size * 6 / 10))" whole.jpg; head -c "$((size - size * 6 / 10))" /dev/zero; } > ZEROS.JPG
rm whole.png whole.jpg
cp "$build/PXR" "$build/res/nodelay/PXR.RES" .

e2e_start "$base" env PXR_LABELS=dos PXR_LPT1="$base/out.ps" ./PXR /PSC /POR /FIT /DTY
e2e_wait_for 'ZEROS\.JPG'
e2e_keys a
e2e_keys F1
e2e_wait_for 'All done' 60
for name in CUT.PNG ENDED.JPG ZEROS.JPG; do
  e2e_screen | grep -qF "File error while reading $name" ||
    e2e_fail "$name was not reported as a file error"
done
e2e_keys Enter
e2e_wait_for 'F1 to print'
e2e_quit "PXR"

text=$(e2e_page_text out.ps)
for label in 'AGOOD.GIF - 300 by 200' 'BPLANES.TIF - 70 by 46 - Infinite colours'; do
  grep -qF -- "$label" <<<"$text" || e2e_fail "label '$label' missing from the page"
done
for name in CUT.PNG ENDED.JPG ZEROS.JPG; do
  if grep -qF "$name" <<<"$text"; then e2e_fail "$name took a frame"; fi
done
echo "ok"
