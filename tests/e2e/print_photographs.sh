#!/usr/bin/env bash
# Photographs from the real PXR in a tmux terminal: a phone-style photograph stored sideways
# with its EXIF orientation prints upright (as its upright twin does) and is labelled with its
# upright size; a 24-megapixel progressive JPEG prints; labels count the file's own colours;
# with PXR_EXIF=0 the sideways photograph prints as stored. Pages rendered by Ghostscript.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
export LC_ALL=C

e2e_short_dir pxf
base="$E2E_SHORT"
cd "$base"
# The upright photograph and its twin stored turned a quarter anticlockwise, tagged 6.
convert rose: -resize 192x128! -sampling-factor 2x2 -quality 92 UP.JPG
jpegtran -perfect -rotate 270 UP.JPG > SIDE.JPG
exiftool -q -overwrite_original -n -Orientation=6 SIDE.JPG
convert rose: -resize 1500x1000! "$E2E_WORK/tile.ppm"
pnmtile 6000 4000 "$E2E_WORK/tile.ppm" | cjpeg -progressive -quality 75 > BIG.JPG
convert -size 30x20 pattern:checkerboard -fill red -opaque black -fill blue -opaque white \
  -type Palette BMP3:RB.BMP
convert rose: -colorspace Gray -depth 4 -define png:color-type=0 -define png:bit-depth=4 G4.PNG
cp "$build/PXR" .
cp "$build/res/nodelay/PXR.RES" .

# print_all ENV...: prints every file (portrait, fitted, detailed labels, PostScript grey)
# into out.ps and leaves.
print_all() {
  rm -f out.ps
  e2e_start "$base" env PXR_PAPER=letter PXR_LPT1="$base/out.ps" "$@" ./PXR /PSC /POR /FIT /DTY /HFT
  e2e_wait_for 'Page 1 of 1'
  e2e_keys a
  e2e_wait_for '≡UP.JPG|.UP.JPG'
  e2e_keys F1
  # Done when the last picture's label is out, the file has stopped growing and no picture is
  # being read or printed.
  local last=-1 size
  for _ in $(seq 300); do
    size=$(stat -c %s out.ps 2>/dev/null || echo -1)
    if grep -aq 'UP.JPG - ' out.ps 2>/dev/null && [ "$size" = "$last" ] &&
      ! e2e_screen | grep -Eq 'Printing|Reading'; then
      break
    fi
    last=$size
    sleep 0.2
  done
  e2e_quit "PXR"
  rm -f "$E2E_WORK"/page*.pgm
  e2e_render_pages out.ps "$E2E_WORK"
  [ -f "$E2E_WORK/page1.pgm" ] || e2e_fail "nothing rendered"
  text=$(e2e_page_text out.ps)
}

page="$E2E_WORK/page1.pgm"
# Portrait frames are 138 x 173 points; in name order BIG, G4, RB, SIDE, UP: SIDE is the
# fourth frame of the top row (x 452), UP the first of the second (x 20). Rows from the top.
side_top=$((792 - 597 - 173))
up_top=$((792 - 410 - 173))
region() { pamcut -left "$1" -top "$2" -width 136 -height "$3" "$page"; }
mean() { region "$@" | pamsumm -mean -brief; }
differ() {  # mean difference of the same region of two frames
  pamarith -difference <(region 454 "$side_top" 90) <(region 22 "$up_top" 90) | pamsumm -mean -brief
}

print_all
for label in 'SIDE.JPG - 192 by 128 - Infinite colours' 'UP.JPG - 192 by 128 - Infinite colours' \
  'BIG.JPG - 6000 by 4000 - Infinite colours' 'RB.BMP - 30 by 20 - 2 colours' \
  'G4.PNG - 70 by 46 - 16 colours'; do
  grep -qF -- "$label" <<<"$text" || e2e_fail "label '$label' missing: $text"
done
# Upright, fitted to the frame's width: 92 points high, white below, and like its twin.
awk -v m="$(mean 454 $((side_top + 2)) 88)" 'BEGIN { exit !(m < 200) }' || e2e_fail "no picture"
awk -v m="$(mean 454 $((side_top + 100)) 70)" 'BEGIN { exit !(m > 250) }' ||
  e2e_fail "the sideways photograph is not upright"
awk -v d="$(differ)" 'BEGIN { exit !(d < 2) }' || e2e_fail "upright twins differ by $(differ)"
awk -v m="$(mean 22 $((792 - 597 - 173 + 2)) 88)" 'BEGIN { exit !(m < 250) }' ||
  e2e_fail "the 24-megapixel picture is missing"

print_all PXR_EXIF=0
grep -qF 'SIDE.JPG - 128 by 192 - Infinite colours' <<<"$text" || e2e_fail "PXR_EXIF=0 label: $text"
awk -v m="$(mean 454 $((side_top + 100)) 70)" 'BEGIN { exit !(m < 250) }' ||
  e2e_fail "with PXR_EXIF=0 the photograph is not printed as stored"
echo "ok"
