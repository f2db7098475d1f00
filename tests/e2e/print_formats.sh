#!/usr/bin/env bash
# Today's formats from the real PXR in a tmux terminal: a WebP, a HEIC and an AVIF made with
# the packages' own encoders, under long host names, are listed under their 8.3 aliases,
# printed on one PostScript page (rendered by Ghostscript) with their true sizes on the
# labels; an AVI video, which shares the AVIF files' listed extension, is a format error and
# the catalogue goes on.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
demo="$PXR_SOURCE_DIR/demo/images"
export LC_ALL=C

e2e_short_dir pxf
base="$E2E_SHORT"
cd "$base"
cwebp -quiet -q 85 "$demo/CAT.JPG" -o sunset.webp
heif-enc -q 85 -o IMG_0042.HEIC "$demo/RINGS.PNG" >/dev/null
heif-enc -A -q 70 -o cat.avif "$demo/COFFEE.JPE" >/dev/null
# The start of an AVI video (RIFF, like WebP), sorted after the pictures.
{ printf 'RIFF\xf8\0\0\0AVI LIST\x20\0\0\0hdrlavih'; head -c 228 /dev/zero; } > zoo.avi
cp "$build/PXR" .
cp "$build/res/nodelay/PXR.RES" .

e2e_start "$base" env PXR_PAPER=letter PXR_LABELS=dos PXR_LPT1="$base/out.ps" ./PXR /PSC /POR /FIT /DTY
e2e_wait_for 'Page 1 of 1'
for alias in 'CAT~1\.AVI' 'IMG_00~1\.HEI' 'SUNSET~1\.WEB' 'ZOO\.AVI'; do
  e2e_wait_for "$alias"
done
e2e_keys a
e2e_wait_for '.ZOO\.AVI'
e2e_keys F1
# The run ends its page, then shows the job's summary box (a file was skipped) before the
# selector comes back with its key legend.
e2e_wait_file '^showpage' out.ps 60
e2e_wait_for 'All done|F1 to print' 60
if e2e_screen | grep -q 'All done'; then
  e2e_screen | grep -q 'File format error while reading ZOO\.AVI' ||
    e2e_fail "the video was not reported as a format error"
  e2e_keys Enter
  e2e_wait_for 'F1 to print'
fi
e2e_quit "PXR"

render="$E2E_WORK/render"
mkdir -p "$render"
e2e_render_pages out.ps "$render"
[ "$(ls "$render" | wc -l)" = 1 ] || e2e_fail "expected 1 page, got $(ls "$render" | wc -l)"
text=$(e2e_page_text out.ps)
for label in 'CAT~1.AVI - 600 by 400 - Infinite colours' \
  'IMG_00~1.HEI - 192 by 256 - Infinite colours' \
  'SUNSET~1.WEB - 451 by 300 - Infinite colours'; do
  grep -qF -- "$label" <<<"$text" || e2e_fail "label '$label' missing from the page"
done
if grep -qF 'ZOO.AVI' <<<"$text"; then e2e_fail "the video took a frame"; fi
# Portrait frames of the top row start at x = 20, 164, 308 points, 173 points high from
# y = 597 (page row 792 - 597 - 173 = 22); each picture fills its frame's width or height.
for x in 20 164 308; do
  m=$(e2e_mean "$render/page1.pgm" $((x + 4)) 26 60 60)
  awk -v m="$m" 'BEGIN { exit !(m < 235) }' || e2e_fail "no picture in the frame at $x (mean $m)"
done
m=$(e2e_mean "$render/page1.pgm" 456 26 130 150)
awk -v m="$m" 'BEGIN { exit !(m > 250) }' || e2e_fail "the fourth frame is not empty (mean $m)"
echo "ok"
