#!/usr/bin/env bash
# Today's photographs on one page from the real PXR in a tmux terminal: a phone photograph
# stored sideways with EXIF orientation 6, a 24-megapixel progressive JPEG, a WebP (also
# stored sideways, with the phone's EXIF block), a HEIC, an AVIF and a PNG stored sideways
# with an eXIf chunk saying so, all made from one photograph, print upright on one PostScript page (rendered by Ghostscript), each like the
# upright original, with their true sizes and colour counts on the labels.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
demo="$PXR_SOURCE_DIR/demo/images"
export LC_ALL=C

e2e_short_dir pxt
base="$E2E_SHORT"
cd "$base"
# The photograph upright, at a size of whole JPEG blocks so that it turns losslessly.
convert "$demo/CAT.JPG" -resize 448x304! -sampling-factor 2x2 -quality 92 UP.JPG
jpegtran -perfect -rotate 270 UP.JPG > SIDE.JPG
exiftool -q -overwrite_original -n -Orientation=6 SIDE.JPG
convert UP.JPG -resize 6000x4071! ppm:- | cjpeg -progressive -quality 75 > BIG.JPG
cwebp -quiet -q 90 -metadata exif SIDE.JPG -o holiday.webp
heif-enc -q 90 -o IMG_0042.heic UP.JPG >/dev/null
heif-enc -A -q 80 -o sunset.avif UP.JPG >/dev/null
convert UP.JPG -rotate 270 VIEW.PNG
exiftool -q -overwrite_original -n -Orientation=6 VIEW.PNG
cp "$build/PXR" .
cp "$build/res/nodelay/PXR.RES" .

e2e_start "$base" env PXR_PAPER=letter PXR_LABELS=dos PXR_LPT1="$base/out.ps" ./PXR /PSC /POR /FIT /DTY /HFT
e2e_wait_for 'Page 1 of 1'
e2e_keys a
e2e_wait_for '.UP\.JPG'
e2e_keys F1
# The run ends its page, then the selector comes back (after a summary box, if any).
e2e_wait_file '^showpage' out.ps 60
e2e_wait_for 'All done|F1 to print' 60
if e2e_screen | grep -q 'All done'; then
  e2e_keys Enter
  e2e_wait_for 'F1 to print'
fi
e2e_quit "PXR"

page="$E2E_WORK/page1.pgm"
e2e_render_pages out.ps "$E2E_WORK"
[ "$(ls "$E2E_WORK"/page*.pgm | wc -l)" = 1 ] || e2e_fail "expected one page"
text=$(e2e_page_text out.ps)
for label in 'BIG.JPG - 6000 by 4071 - Infinite colours' \
  'HOLIDA~1.WEB - 448 by 304 - Infinite colours' \
  'IMG_00~1.HEI - 448 by 304 - Infinite colours' \
  'SIDE.JPG - 448 by 304 - Infinite colours' \
  'SUNSET~1.AVI - 448 by 304 - Infinite colours' \
  'UP.JPG - 448 by 304 - Infinite colours' \
  'VIEW.PNG - 448 by 304 - Infinite colours'; do
  grep -qF -- "$label" <<<"$text" || e2e_fail "label '$label' missing: $text"
done

# Portrait frames, 138 x 173 points, in name order: BIG, HOLIDA~1, IMG_00~1, SIDE along the
# top row (x 20, 164, 308, 452; top at page row 22), then SUNSET~1, UP and VIEW (x 20, 164,
# 308; top at row 209). Each picture fills its frame's width, 94 points high, white below.
region() { pamcut -left "$1" -top "$2" -width 134 -height "$3" "$page"; }
mean() { region "$@" | pamsumm -mean -brief; }
differ() {  # mean difference between a frame's picture and the upright original's
  pamarith -difference <(region "$1" "$2" 90) <(region 166 211 90) | pamsumm -mean -brief
}
for frame in "BIG 22 24" "WEBP 166 24" "HEIC 310 24" "SIDE 454 24" "AVIF 22 211" "PNG 310 211"; do
  set -- $frame
  awk -v m="$(mean "$2" "$3" 88)" 'BEGIN { exit !(m < 220) }' || e2e_fail "$1: no picture"
  awk -v m="$(mean "$2" $(($3 + 100)) 60)" 'BEGIN { exit !(m > 250) }' ||
    e2e_fail "$1 is not upright (ink below the picture)"
  d=$(differ "$2" "$3")
  echo "$1: mean difference $d from the upright original"
  awk -v d="$d" 'BEGIN { exit !(d < 6) }' || e2e_fail "$1 differs from the upright original by $d"
done
echo "ok"
