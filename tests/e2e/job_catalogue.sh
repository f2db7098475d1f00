#!/usr/bin/env bash
# F1 prints the tagged files as one catalogue page, in PostScript and in LaserJet PCL, and a
# file whose format has no module is reported while the run goes on.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

dir="$E2E_WORK/pics"
make_res "$dir"
cd "$dir"
image A.GIF rose:
image B.PNG logo: -resize 40%
image C.JPG wizard: -resize 50%

# PostScript through a slow destination: while C.JPG is sent, the two rows below the status
# row report the files before it; no "All done" box follows a run without errors.
ps="$E2E_WORK/out.ps"
OUT="$(slow_pipe "$ps")"
start_pxr "$dir"
e2e_keys a
e2e_keys F1
e2e_wait_for 'Printing C\.JPG . image 3 of 3 on page 1' 20
row_is 23 "Successful print B.PNG ─ image 2 of 3 on page 1"
row_is 24 "Successful print A.GIF ─ image 1 of 3 on page 1"
wait_count showpage "$ps" 1 30
e2e_wait_for 'F1 to print' 5
e2e_screen | grep -q 'All done' && e2e_fail "All done box after a run without errors"
leave_pxr
OUT="$ps"
[ "$(gs_pages "$OUT")" = 1 ] || e2e_fail "PostScript does not render as one page"
[ "$(count dopic "$OUT")" = 6 ] || e2e_fail "not three pictures"
head -c 15 "$OUT" | grep -q '^%!PS-Adobe-3.0' || e2e_fail "no PostScript header"
grep -a -q '(A.GIF - 70 by 46 - 256 colours) show' "$OUT" || e2e_fail "no detailed label for A.GIF"
# Landscape grid at 72 dpi on a 792-point page: frames of 154 x 115 points from x 116, 275,
# 435 with their top at 792 - 655 - 115 = 22. The three frames hold ink, the fourth row none.
page="$OUT-1.pgm"
for x in 120 279 439; do
  ink_mean=$(ink "$page" "$x" 30 140 100)
  awk -v m="$ink_mean" 'BEGIN { exit !(m < 0.98) }' || e2e_fail "frame at x $x is empty ($ink_mean)"
done
ink_mean=$(ink "$page" 120 420 140 100)
awk -v m="$ink_mean" 'BEGIN { exit !(m > 0.999) }' || e2e_fail "an unused frame has ink ($ink_mean)"

# LaserJet: the soft font goes first, then three pictures and one page end.
OUT="$E2E_WORK/out.pcl"
start_pxr "$dir" /HLJ
e2e_keys a
e2e_keys F1
wait_count $'\e*rB' "$OUT" 3 30
sleep 0.5
leave_pxr
[ "$(head -c 15 "$OUT" | od -An -c | tr -d ' \n')" = '033&l2A033*c0F033*c8D' ] ||
  e2e_fail "the paper choice and the font download do not open the stream"
[ "$(count $'\e*c5F' "$OUT")" = 1 ] || e2e_fail "font not made permanent once"
[ "$(count $'\e*r1A' "$OUT")" = 3 ] || e2e_fail "not three raster pictures"
[ "$(count $'\e*rB' "$OUT")" = 3 ] || e2e_fail "not three raster ends"
[ "$(tail -c 2 "$OUT" | od -An -c | tr -d ' \n')" = '033E' ] || e2e_fail "no page end"

# A format registered without a loadable module: the first file is reported, the second is
# printed as image 1 of 2, and the run ends with the "All done" box so that the report can be
# read.
bad="$E2E_WORK/bad"
mkdir -p "$bad"
make_res "$bad"
(cd "$bad" && "$BUILD/RESBOX" PXR.RES /E /TIFMT /N0 /FGIFMOD.RES >/dev/null)
printf 'XYZ' | dd of="$bad/GIFMOD.RES" bs=1 seek=139 conv=notrunc status=none
(cd "$bad" && "$BUILD/RESBOX" PXR.RES /A /FGIFMOD.RES /N70000 >/dev/null && rm GIFMOD.RES)
printf 'not an image' >"$bad/AAA.XYZ"
cp "$dir/A.GIF" "$bad/BBB.GIF"
# Grey samples (halftoning left to the printer) make the picture large enough to be seen.
OUT="$(slow_pipe "$E2E_WORK/bad.ps" 0.02)"
start_pxr "$bad" /HFT
e2e_keys a
e2e_keys F1
e2e_wait_for 'Printing BBB\.GIF . image 1 of 2 on page 1' 20
row_is 23 "Format resource error AAA.XYZ"
wait_count showpage "$E2E_WORK/bad.ps" 1 30
e2e_wait_for 'All done' 10
# The run's end says where the pages went; the files' reports move down below it.
row_is 22 "1 picture on 1 page sent to "
row_is 24 "Format resource error AAA.XYZ"
e2e_keys x
e2e_wait_for 'F1 to print' 5
leave_pxr
OUT="$E2E_WORK/bad.ps"
[ "$(gs_pages "$OUT")" = 1 ] || e2e_fail "the run with a bad format does not render"
echo "job_catalogue: ok"
