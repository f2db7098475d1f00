#!/usr/bin/env bash
# Netpbm files named .pnm, as netpbm's converters name any of their kinds, from the real PXR
# in a tmux terminal: the selector lists them beside the .pbm, .pgm and .ppm files and prints
# them with their sizes on the labels.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
export LC_ALL=C

e2e_short_dir pxn
base="$E2E_SHORT"
cd "$base"
convert rose: -resize 60x40! ppm:scan.pnm
convert rose: -resize 50x30! -colorspace Gray pgm:grey.pnm
convert rose: -resize 40x20! GREY.PGM
echo "not a picture" > notes.txt
cp "$build/PXR" "$build/res/nodelay/PXR.RES" .

e2e_start "$base" env PXR_LABELS=dos PXR_LPT1="$base/out.ps" ./PXR /PSC /POR /DTY
for name in 'GREY\.PGM' 'GREY\.PNM' 'SCAN\.PNM'; do
  e2e_wait_for "$name"
done
if e2e_screen | grep -q 'NOTES'; then e2e_fail "a text file was listed"; fi
e2e_keys a
e2e_keys F1
e2e_wait_file '^showpage' out.ps 60
e2e_wait_for 'F1 to print' 60
e2e_quit "PXR"

text=$(e2e_page_text out.ps)
for label in 'SCAN.PNM - 60 by 40 - Infinite colours' 'GREY.PNM - 50 by 30 - 256 colours' \
  'GREY.PGM - 40 by 20 - 256 colours'; do
  grep -qF -- "$label" <<<"$text" || e2e_fail "label '$label' missing from the page"
done
echo "ok"
