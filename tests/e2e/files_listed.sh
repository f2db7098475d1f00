#!/usr/bin/env bash
# An action on a listed entry reaches the file that was listed or none, in the real PXR on a
# real folder that another program changes meanwhile (the host files are checked by content
# after each step):
#  - Holiday photo 1 is removed from outside and a file named like its alias comes: D Y on
#    the listed HOLIDA~1.PNG deletes nothing and says why; the list, read again, shows the
#    new file under its own alias.
#  - A folder of four photos, photo 1 deleted, is replaced by a copy of itself (mv, cp -a):
#    D Y on HOLIDA~2.PNG is refused (the copy's file is not the one listed), the list is read
#    again under the same aliases, and D Y on HOLIDA~2.PNG then deletes photo 2, not photo 3.
#  - R on phone.webp (listed PHONE~1.WEB) with PHONE2 gives PHONE2.webp.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "$0")/job_lib.bash"

slot() { local r; r="$(printf '%-80s' "$(row $(($1 % 16 + 3)))")"; printf '%s' "${r:$((($1 / 16) * 15 + 3)):13}"; }
contents() { (cd "$1" && for f in *.png *.PNG *.webp; do [ -f "$f" ] && echo "$f=$(md5sum <"$f" | cut -c1-8)"; done | sort); }
sum_of() { md5sum <"$1" | cut -c1-8; }
listing() { printf '%s\n' "$@"; }

originals="$E2E_WORK/originals"
mkdir -p "$originals"
for n in 1 2 3 4; do
  convert -size "$((80 + n * 20))x$((60 + n * 10))" gradient:white-gray"$((n * 20))" "$originals/$n.png"
done
o() { sum_of "$originals/$1.png"; }
OUT="$E2E_WORK/out.ps"

# The alias of a file that went.
one="$E2E_WORK/one"
mkdir -p "$one"
for n in 1 2 3; do cp "$originals/$n.png" "$one/Holiday photo $n.png"; done
cp "$BUILD/PXR" "$BUILD/res/nodelay/PXR.RES" "$one"/
e2e_start "$one" env PXR_LPT1="$OUT" ./PXR /PSC
e2e_wait_for 'Page 1 of 1'
[ "$(slot 1)" = " HOLIDA~1.PNG" ] || e2e_fail "slot 1 is '$(slot 1)'"
rm "$one/Holiday photo 1.png"
cp "$originals/4.png" "$one/holida~1.png"
e2e_keys Down d
e2e_wait_for 'Y to delete HOLIDA~1\.PNG'
e2e_keys y
e2e_wait_for "Can't delete HOLIDA~1\.PNG"
e2e_wait_for '\(No such file or'
[ "$(contents "$one")" = "$(listing "Holiday photo 2.png=$(o 2)" "Holiday photo 3.png=$(o 3)" "holida~1.png=$(o 4)")" ] ||
  e2e_fail "after D Y on the gone alias: $(contents "$one" | tr '\n' ' ')"
e2e_keys Space
e2e_wait_for 'HOLIDA~4\.PNG'
e2e_screen | grep -q 'HOLIDA~1\.PNG' && e2e_fail "the gone alias is still listed"
e2e_quit

# The folder replaced by its copy.
pics="$E2E_WORK/pics"
mkdir -p "$pics"
for n in 1 2 3 4; do cp "$originals/$n.png" "$pics/Holiday photo $n.png"; done
convert "$originals/1.png" "$pics/phone.webp"
cp "$BUILD/PXR" "$BUILD/res/nodelay/PXR.RES" "$pics"/
e2e_start "$pics" env PXR_LPT1="$OUT" ./PXR /PSC
e2e_wait_for 'Page 1 of 1'
e2e_keys Down d
e2e_wait_for 'Y to delete HOLIDA~1\.PNG'
e2e_keys y
e2e_wait_for '^ +\.\. +HOLIDA~2\.PNG|^ +\.\.$'
[ "$(slot 1)" = " HOLIDA~2.PNG" ] || e2e_fail "after the first delete slot 1 is '$(slot 1)'"
mv "$pics" "$pics.bak" && cp -a "$pics.bak" "$pics"
e2e_keys Down d
e2e_wait_for 'Y to delete HOLIDA~2\.PNG'
e2e_keys y
e2e_wait_for "Can't delete HOLIDA~2\.PNG"
e2e_wait_for '\(no longer the file'
e2e_keys Space
sleep 0.5
[ "$(slot 1)" = " HOLIDA~2.PNG" ] || e2e_fail "read again, slot 1 is '$(slot 1)'"
[ "$(slot 3)" = " HOLIDA~4.PNG" ] || e2e_fail "read again, slot 3 is '$(slot 3)'"
e2e_keys Down d
e2e_wait_for 'Y to delete HOLIDA~2\.PNG'
e2e_keys y
sleep 0.5
want=$(listing "Holiday photo 3.png=$(o 3)" "Holiday photo 4.png=$(o 4)" "phone.webp=$(sum_of "$pics.bak/phone.webp")")
[ "$(contents "$pics")" = "$want" ] || e2e_fail "after the delete in the copy: $(contents "$pics" | tr '\n' ' ')"
[ "$(contents "$pics.bak" | wc -l)" = 4 ] || e2e_fail "the old folder changed: $(contents "$pics.bak" | tr '\n' ' ')"

# Rename keeps the host file's own extension.
e2e_keys End
e2e_wait_for 'PHONE~1\.WEB'
e2e_keys r
e2e_wait_for 'New name for PHONE~1\.WEB'
e2e_keys Escape
e2e_keys -l PHONE2
e2e_keys Enter
e2e_wait_for 'PHONE2\.WEB'
[ -f "$pics/PHONE2.webp" ] || e2e_fail "the renamed file is not PHONE2.webp: $(ls "$pics" | tr '\n' ' ')"
e2e_quit
echo "listed files end to end passed"
