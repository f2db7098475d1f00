#!/usr/bin/env bash
# Pictures of more than 32,767 pixels a side from the real PXR in a tmux terminal: a
# 25,200 x 33,300 PNG checkerboard and a 65,535 x 1 GIF print in their frames with their true
# sizes on the labels; a 70,000-pixel-wide PNG is said to be too large and the catalogue goes
# on.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
export LC_ALL=C

e2e_short_dir pxl
base="$E2E_SHORT"
cd "$base"
"$build/tools/make_test_picture" png 25200 33300 HUGE.PNG
"$build/tools/make_test_picture" gif 65535 1 LINE.GIF
"$build/tools/make_test_picture" png 70000 2 WIDE.PNG
cp "$build/PXR" "$build/res/nodelay/PXR.RES" .

e2e_start "$base" env PXR_LABELS=dos PXR_LPT1="$base/out.ps" ./PXR /PSC /POR /FIT /DTY
e2e_wait_for 'WIDE\.PNG'
e2e_keys a
e2e_keys F1
e2e_wait_file '^showpage' out.ps 60
e2e_wait_for 'All done|F1 to print' 60
e2e_screen | grep -q 'Picture too large to read WIDE\.PNG' ||
  e2e_fail "the 70,000-pixel-wide picture was not said to be too large"
if e2e_screen | grep -q 'All done'; then
  e2e_keys Enter
  e2e_wait_for 'F1 to print'
fi
e2e_quit "PXR"

text=$(e2e_page_text out.ps)
for label in 'HUGE.PNG - 25200 by 33300 - 2 colours' 'LINE.GIF - 65535 by 1 - 4 colours'; do
  grep -qF -- "$label" <<<"$text" || e2e_fail "label '$label' missing from the page"
done
if grep -qF 'WIDE.PNG' <<<"$text"; then e2e_fail "the picture too large took a frame"; fi
render="$E2E_WORK/render"
mkdir -p "$render"
e2e_render_pages out.ps "$render"
[ "$(ls "$render" | wc -l)" = 1 ] || e2e_fail "expected 1 page, got $(ls "$render" | wc -l)"
# The first frame (x = 20 points, from page row 22) shows the checkerboard: its squares are
# 2,520 x 3,330 pixels, 13 x 17 points in the frame, black in the top left one. The GIF's
# line, 1 dot high, lies on the second frame's top edge: its label says that it was printed
# (its pixels are the unit tests' business). The third frame stays empty.
page="$render/page1.pgm"
check() {
  local what="$1" test="$2" m
  m=$(e2e_mean "$page" "${@:3}")
  awk -v m="$m" "BEGIN { exit !(m $test) }" || e2e_fail "$what (mean $m)"
}
check "the top left square is not black" "< 30" 23 25 9 13
check "the second square is not white" "> 225" 37 25 9 13
check "the square below the first is not white" "> 225" 23 42 9 13
check "the third frame is not empty" "> 250" 310 26 130 150
echo "ok"
