#!/usr/bin/env bash
# PXR --print from a shell, without the selector: three photographs (one turned by its EXIF
# orientation, a progressive one, a PNG whose host name is no DOS name) printed to a file, to
# standard output and to the port's destination give byte for byte what F1 prints in tmux
# with the same files tagged in their folder, as PostScript and as LaserJet PCL. The run's end
# names where the pages went, on the selector's status area and as the last line of --print's
# standard error. A damaged and a missing file give status 1 and are named on standard error.
# On a terminal a progress line follows the work, and Ctrl-C stops it with status 130.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"
export LC_ALL=C

e2e_short_dir pxs
base="$E2E_SHORT"
photos="$base/PHOTOS"
mkdir -p "$photos" "$base/OTHER"
cd "$photos"
convert rose: -resize 192x128! -quality 92 "$E2E_WORK/up.jpg"
jpegtran -perfect -rotate 270 "$E2E_WORK/up.jpg" > side.jpg
exiftool -q -overwrite_original -n -Orientation=6 side.jpg
convert rose: -resize 900x600! -interlace JPEG -quality 80 "Big Progressive.jpg"
convert logo: -resize 40% "$(printf '\303\211t\303\251 \303\240 Paris.png')"
cp "$BUILD/PXR" "$BUILD/res/nodelay/PXR.RES" .
convert rose: -resize 900x600! "$E2E_WORK/whole.jpg"
head -c 20000 "$E2E_WORK/whole.jpg" > "$base/OTHER/cut.jpg"
photo_args=("$photos/Big Progressive.jpg" "$(printf '\303\211t\303\251 \303\240 Paris.png')" side.jpg)
export PXR_LABELS=dos PXR_PAPER=letter

# f1 OUT SWITCHES...: what F1 prints in the selector with every photograph tagged.
f1() {
  local out="$1"
  shift
  rm -f "$out"
  # A tmux server that another test started has not this script's environment.
  e2e_start "$photos" env PXR_LABELS=dos PXR_LPT1="$out" ./PXR "$@"
  e2e_wait_for 'SIDE\.JPG'
  e2e_keys a F1
  # The run's end names the destination under the key legend.
  expect_text "3 pictures on 1 page sent to $out" 60
  [[ "$(row 23)" == " 3 pictures on 1 page sent to $out"* ]] || e2e_fail "row 23: $(row 23)"
  row 22 | grep -qF 'F1 to print' || e2e_fail "the keys left the legend: $(row 22)"
  leave_pxr
}

# same FILE FILE: the two files hold the same bytes.
same() { cmp "$1" "$2" >/dev/null || e2e_fail "$2 differs from $1 ($(cmp "$1" "$2" 2>&1))"; }

f1 "$base/f1.ps" /PSC /FIT /DTY
[ "$(gs_pages "$base/f1.ps")" = 1 ] || e2e_fail "F1's page does not render"

PXR_THREADS=4 ./PXR --print --output="$base/print.ps" /PSC /FIT /DTY "${photo_args[@]}" \
  2>"$E2E_WORK/err" || e2e_fail "--print to a file ended with $?: $(cat "$E2E_WORK/err")"
same "$base/f1.ps" "$base/print.ps"
expected="Successful print BIGPRO~1.JPG ─ image 1 of 3 on page 1
Successful print ETEAPA~1.PNG ─ image 2 of 3 on page 1
Successful print SIDE.JPG ─ image 3 of 3 on page 1
3 pictures on 1 page sent to $base/print.ps"
[ "$(cat "$E2E_WORK/err")" = "$expected" ] || e2e_fail "standard error: $(cat "$E2E_WORK/err")"

PXR_THREADS=1 ./PXR --print /FIT --output=- /DTY /PSC "${photo_args[@]}" >"$base/stdout.ps" \
  2>"$E2E_WORK/err" || e2e_fail "--print to standard output ended with $?"
same "$base/f1.ps" "$base/stdout.ps"
[ "$(tail -n 1 "$E2E_WORK/err")" = "3 pictures on 1 page sent to standard output" ] ||
  e2e_fail "standard error: $(cat "$E2E_WORK/err")"

# LaserJet, to the port's own destination.
f1 "$base/f1.pcl" /HLJ /LAN
PXR_LPT1="$base/print.pcl" ./PXR --print /HLJ /LAN "${photo_args[@]}" 2>/dev/null ||
  e2e_fail "--print /HLJ ended with $?"
same "$base/f1.pcl" "$base/print.pcl"

# A damaged file and a missing one beside a sound one.
set +e
./PXR --print --output="$base/damaged.ps" /PSC ../OTHER/cut.jpg side.jpg "$base/none.jpg" \
  2>"$E2E_WORK/err"
status=$?
set -e
[ "$status" = 1 ] || e2e_fail "--print with a damaged file ended with $status"
expected="PXR: can't print $base/none.jpg (No such file or directory)
File error while reading CUT.JPG
Successful print SIDE.JPG ─ image 1 of 2 on page 1
1 picture on 1 page sent to $base/damaged.ps
PXR: 2 files were not printed:
  ../OTHER/cut.jpg
  $base/none.jpg"
[ "$(cat "$E2E_WORK/err")" = "$expected" ] || e2e_fail "standard error: $(cat "$E2E_WORK/err")"
[ "$(gs_pages "$base/damaged.ps")" = 1 ] || e2e_fail "the damaged run's page does not render"

# On a terminal: the progress line while a slow printer takes the pages, the result lines,
# and Ctrl-C, which gives up the picture being sent as Esc would and names what was not
# printed.
e2e_start "$photos" ./PXR --print --output="$(slow_pipe "$base/slow.ps" 0.1)" /PSC \
  "${photo_args[@]}"
e2e_wait_for '^\[[12]/3\] Printing .* [0-9]+%'
e2e_wait_for '^Successful print BIGPRO~1\.JPG'
e2e_keys C-c
status=$(e2e_wait_exit)
[ "$status" = 130 ] || e2e_fail "Ctrl-C ended --print with $status"
expect_text 'PXR: 2 files were not printed:'
expect_text 'Aborting print in ETEAPA~1.PNG'
e2e_screen | grep -q '^\[./3\]' && e2e_fail "the progress line was left behind"
echo "ok"
