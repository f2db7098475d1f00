#!/usr/bin/env bash
# Floppy mode over a mapped drive A: whose contents change between prompts: a disk with two
# images, one with none (the "no images" box), one with one image; Esc at the prompt ends it,
# and all three pictures stand on the same page.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

dir="$E2E_WORK/start"
floppy="$E2E_WORK/floppy"
mkdir -p "$floppy/SUB"
make_res "$dir"
image "$floppy/ONE.GIF" rose:
image "$floppy/TWO.PNG" logo: -resize 30%
image "$floppy/SUB/DEEP.GIF" rose:

ps="$E2E_WORK/out.ps"
e2e_start "$dir" env PXR_LABELS=dos PXR_LPT1="$ps" PXR_DRIVES="A=$floppy" ./PXR /BPN
e2e_wait_for '\[ Page 1 of' 10
e2e_keys l
e2e_wait_for 'Enter a new drive letter' 5
e2e_keys a
e2e_wait_for 'ONE\.GIF' 5
e2e_keys F2
e2e_wait_for 'drive A and hit' 5
e2e_keys Enter
e2e_wait_for 'Successful print TWO\.PNG . image 2 of 2 on page 1' 20
e2e_wait_for 'drive A and hit' 10
# The next disk holds no images.
rm -f "$floppy"/*.GIF "$floppy"/*.PNG
e2e_keys Enter
e2e_wait_for 'There are no images files' 10
e2e_keys Enter
e2e_wait_for 'drive A and hit' 10
# The one after it holds one.
image "$floppy/THREE.JPG" wizard: -resize 40%
e2e_keys Enter
e2e_wait_for 'Successful print THREE\.JPG . image 3 of 3 on page 1' 20
e2e_wait_for 'drive A and hit' 10
e2e_keys Escape
e2e_wait_for 'F1 to print' 10
e2e_screen | grep -q 'All done' && e2e_fail "All done box after floppy mode without errors"
OUT="$ps"
leave_pxr
[ "$(gs_pages "$ps")" = 1 ] || e2e_fail "the pictures of the disks are not on one page"
[ "$(count '(ONE.GIF - ' "$ps")" = 1 ] || e2e_fail "ONE.GIF missing"
[ "$(count '(TWO.PNG - ' "$ps")" = 1 ] || e2e_fail "TWO.PNG missing"
[ "$(count '(THREE.JPG - ' "$ps")" = 1 ] || e2e_fail "THREE.JPG missing"
[ "$(count 'DEEP.GIF' "$ps")" = 0 ] || e2e_fail "a picture of a sub-directory was printed"
grep -a -q 'Vol: NONE - A:' "$ps" || e2e_fail "labels do not name drive A"
echo "job_floppy: ok"
