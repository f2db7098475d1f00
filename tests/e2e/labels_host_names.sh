#!/usr/bin/env bash
# The catalogue leads back to the file: a folder of phone and camera photographs, accented
# names, CJK names and a 120-character name printed by the real PXR in tmux. The PostScript
# page's text (Ghostscript's txtwrite) holds the host names and the host folder; no label
# reaches its neighbour or the sheet's edge (measured on the page Ghostscript renders);
# PXR_LABELS=dos prints the DOS labels and otherwise the same job; the selector shows the
# highlighted entry's host name, the folder and, with F4, the details; floppy mode names the
# medium's files and folder.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "$0")/job_lib.bash"

home="$E2E_WORK/home"
dir="$home/Pictures/2024/Summer"
card="$E2E_WORK/card"
mkdir -p "$dir" "$card"
make_res "$dir" 0
cd "$dir"
long="Summer holiday at the seaside with the whole family, grandma, the dog and the cat, \
in the warm sun of May - copy (2).jpg"
[ "${#long}" = 120 ] || e2e_fail "the long name has ${#long} characters"
image IMG_20240612_101530.jpg rose:
image PXL_20240612_101530123.MP.jpg wizard: -resize 30%
image DSC_0042.JPG logo: -resize 20%
image 'Été à Paris.jpg' rose:
image '東京.png' rose:
image "$long" rose:
(cd "$card" && image 'Été à la plage.jpg' rose: && image IMG_0001.JPG rose:)

OUT="$E2E_WORK/host.ps"
e2e_start "$dir" env HOME="$home" PXR_LPT1="$OUT" PXR_DRIVES="A=$card" ./PXR /PSC /POR /DTY
e2e_wait_for '\[ Page 1 of' 10
# The list: "..", DSC_0042.JPG, ETEAPA~1.JPG, IMG_20~1.JPG, PXL_20~1.JPG, SUMMER~1.JPG, __~1.PNG.
[ "$(row 1)" = "   ~/Pictures/2024/Summer" ] || e2e_fail "row 1 is '$(row 1)'"
e2e_keys Down Down
e2e_wait_for '^   Été à Paris\.jpg +[0-9,]+ bytes   [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} *$'
e2e_keys F4
e2e_wait_for 'Name: +Été à Paris\.jpg'
e2e_screen | grep -q 'Folder: *~/Pictures/2024/Summer' || e2e_fail "no folder in the details"
e2e_screen | grep -q 'Picture: 70 by 46 pixels' || e2e_fail "no pixel size in the details"
e2e_keys Enter
e2e_keys Down Down Down
e2e_wait_for '^   Summer holida.*\.\.\..*copy \(2\)\.jpg +[0-9,]+ bytes'
e2e_keys Down
e2e_wait_for '^   ■■\.png '
e2e_keys d
e2e_wait_for 'Y to delete __~1\.PNG'
e2e_screen | grep -q '│ File: 東京\.png │' && e2e_fail "the screen shows CJK it cannot show"
e2e_screen | grep -q '│ File: ■■\.png │' || e2e_fail "the delete box does not name the host file"
e2e_keys n

e2e_keys a
e2e_keys F1
e2e_wait_file '^%%EOF' "$OUT" 60
e2e_wait_for 'F1 to print' 20
leave_pxr

text=$(e2e_page_text "$OUT")
# A name and its details fill a portrait label at 6 points from about 20 characters on: the
# phones' names lose their middle, keeping their start and their end.
for label in 'DSC_0042.JPG - 128 by 96 - Infinite colours' \
  'Été à Paris.jpg - 70 by 46 - Infinite colours' \
  'IMG_2…12_101530.jpg - 70 by 46 - Infinite colours' \
  'PXL_2…0123.MP.jpg - 144 by 192 - Infinite colours' \
  'Summ…y - copy (2).jpg - 70 by 46 - Infinite colours' \
  '.png - 70 by 46 - Infinite colours' \
  'Vol: NONE - ~/Pictures/2024/Summer'; do
  grep -qF -- "$label" <<<"$text" || e2e_fail "label '$label' missing: $text"
done

# Frames of 138 points at x 20, 164, 308, 452; label lines from the frame's bottom edge down
# 15 points. Between a frame's right edge (x + 138.96) and the next frame, and right of the
# last column, the label rows hold no ink.
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r300 -sPAPERSIZE=letter -dFIXEDMEDIA \
  -sOutputFile="$E2E_WORK/host.pgm" "$OUT"
px() { awk "BEGIN { printf \"%d\", ($1) * 300 / 72 }"; }
for bottom in 597 410; do
  top=$(px $((792 - bottom)))
  for x in 20 164 308 452; do
    left=$(px "$x + 139.5")
    right=$([ "$x" = 452 ] && px 612 || px "$x + 143.5")
    mean=$(ink "$E2E_WORK/host.pgm" "$left" "$top" $((right - left)) "$(px 15)")
    [ "$mean" = 1 ] || e2e_fail "a label under the frame at $x, $bottom reaches past its frame"
  done
done

# The DOS labels: the 8.3 names and the DOS folder, the fonts' own encoding; the pictures,
# frames and pages are those of the host labels' job.
DOS="$E2E_WORK/dos.ps"
e2e_start "$dir" env HOME="$home" PXR_LABELS=dos PXR_LPT1="$DOS" ./PXR /PSC /POR /DTY
e2e_wait_for '\[ Page 1 of' 10
e2e_keys a
e2e_keys F1
e2e_wait_file '^%%EOF' "$DOS" 60
e2e_wait_for 'F1 to print' 20
leave_pxr
for label in '(ETEAPA~1.JPG - 70 by 46 - Infinite colours) show' \
  '(SUMMER~1.JPG - 70 by 46 - Infinite colours) show' '(__~1.PNG - 70 by 46 - Infinite colours) show' \
  '(Vol: NONE - C:\\TMP\\'; do
  [ "$(count "$label" "$DOS")" -ge 1 ] || e2e_fail "the DOS label '$label' missing"
done
[ "$(count 'PxrLatin1' "$DOS")" = 0 ] || e2e_fail "the DOS labels are re-encoded"
strip() { grep -av -e ' moveto (' -e ' moveto [0-9]* pxrbox' -e 'findfont' "$1" |
  sed '/^%%BeginProlog/,/^%%EndProlog/d'; }
cmp -s <(strip "$OUT") <(strip "$DOS") || e2e_fail "the jobs differ beyond their labels"

# Floppy mode: the medium's files and folder.
FLOPPY="$E2E_WORK/floppy.ps"
e2e_start "$dir" env HOME="$home" PXR_LPT1="$FLOPPY" PXR_DRIVES="A=$card" ./PXR /PSC /POR /DTY /BPN
e2e_wait_for '\[ Page 1 of' 10
e2e_keys l
e2e_wait_for 'Enter a new drive letter' 5
e2e_keys a
e2e_wait_for "^   $card *$"
e2e_keys F2
e2e_wait_for 'drive A and hit' 5
e2e_keys Enter
e2e_wait_for 'Successful print IMG_0001\.JPG' 20
e2e_wait_for 'drive A and hit' 10
e2e_keys Escape
e2e_wait_file '^%%EOF' "$FLOPPY" 20
e2e_wait_for 'F1 to print' 10
leave_pxr
text=$(e2e_page_text "$FLOPPY")
grep -qF 'Été à la plage.jpg - 70 by 46' <<<"$text" || e2e_fail "floppy mode's label: $text"
grep -qE "Vol: [^ ]+ - .*/card( |$)" <<<"$text" || e2e_fail "floppy mode's folder: $text"
echo "ok"
