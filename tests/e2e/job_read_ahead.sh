#!/usr/bin/env bash
# Reading ahead changes nothing but the time: the same catalogue printed with PXR_THREADS=1,
# with four threads, and with six threads within a memory bound of 16 MiB (PXR_MEMORY_MB, which
# a large progressive photograph outgrows alone) is the same bytes, with the same screen at
# its end, for PostScript and LaserJet, over real photographs (one progressive and turned by
# its EXIF orientation), a photograph cut short, a damaged GIF and a file that is no picture. Esc while a picture goes
# to a slow printer stops the read-ahead run as it stops the one-thread run: what was printed
# before the stopped picture is what the one-thread run printed, and PXR goes on and ends
# normally.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

# The selector shows the date of the picture folder's parent (its ".." entry), and the runs'
# screens are compared: the parent is a folder of its own, whose date no run changes (each
# session writes its status file into $E2E_WORK), and the printed files go elsewhere.
dir="$E2E_WORK/pics/album"
out="$E2E_WORK/out"
mkdir -p "$out"
make_res "$dir" 0  # no eject countdown
cp "$PXR_SOURCE_DIR"/demo/images/*.{JPG,JPE,GIF,PNG,TIF,BMP,PCX,TGA,PGM,PPM,PBM} "$dir"/
cd "$dir"
image BIG1.JPG rose: -resize 1600x1200! -quality 90
image BIG2.JPG wizard: -resize 1200x1600! -quality 85
convert COFFEE.JPE -resize 1280x768! -interlace Plane PROG.JPG
convert COFFEE.JPE -resize 2400x1800! -interlace Plane LONG.JPG
jpegtran -perfect -rotate 90 PROG.JPG > TURNED.JPG
exiftool -q -overwrite_original -n -Orientation=6 TURNED.JPG
rm PROG.JPG
head -c 20000 BIG1.JPG > CUT.JPG
printf 'not a picture' > FAKE.PNG

# start THREADS OUT SWITCH: PXR in a session of its own (within MEMORY_MB MiB when that is
# set); the last run's session goes once the new one stands (so that the tmux server never
# runs out of sessions between two runs).
start() {
  local old="$E2E_SESSION"
  E2E_SESSION="pxr-e2e-$$-$RANDOM"
  e2e_start "$dir" env PXR_THREADS="$1" PXR_MEMORY_MB="${MEMORY_MB:-}" PXR_LPT1="$2" ./PXR "$3" /DTN
  tmux kill-session -t "$old" 2>/dev/null || true
  e2e_wait_for '\[ Page 1 of' 10
}

# print_all THREADS OUT SWITCH: every file tagged and printed; the screen at the end. Labels
# leave out the folder, whose alias may change between runs while other tests make folders
# beside this test's; the screen names the run's destination as OUT.
print_all() {
  rm -f "$2"
  start "$@"
  e2e_keys a
  e2e_keys F1
  e2e_wait_for 'All done' 60
  e2e_screen | sed "s|$2|OUT|" > "$2.screen"
  e2e_keys x
  e2e_wait_for 'F1 to print' 10
  leave_pxr
}

for switch in /PSC /HLJ; do
  one="$out/one${switch#/}"
  four="$out/four${switch#/}"
  bounded="$out/bounded${switch#/}"
  print_all 1 "$one" "$switch"
  print_all 4 "$four" "$switch"
  MEMORY_MB=16 print_all 6 "$bounded" "$switch"
  [ -s "$one" ] || e2e_fail "$switch: nothing printed"
  for many in "$four" "$bounded"; do
    cmp -s "$one" "$many" || e2e_fail "$switch: the printer bytes differ ($(cmp "$one" "$many" | head -n 1))"
    diff "$one.screen" "$many.screen" >&2 || e2e_fail "$switch: the screens at the end differ"
  done
done
[ "$(gs_pages "$out/onePSC")" -ge 2 ] || e2e_fail "the catalogue does not render"

# Esc while a picture from the fourth on goes to a slow printer.
ps="$out/stopped.ps"
OUT="$(slow_pipe "$ps" 0.02)"
start 4 "$OUT" /PSC
e2e_keys a
e2e_keys F1
e2e_wait_for 'Printing [A-Z0-9.]+ . image ([4-9]|1[0-9]) of' 60
e2e_keys Escape
e2e_wait_for 'Aborting print in' 30
e2e_wait_for 'All done' 10
e2e_keys x
e2e_wait_for 'F1 to print' 30
leave_pxr
full="$out/onePSC"
same=$( (cmp "$ps" "$full" 2>/dev/null || true) | awk '{print $5}' | tr -d ,)
[ -n "$same" ] || e2e_fail "the stopped run printed as much as the whole run"
head -c "$((same - 1))" "$ps" > "$ps.same"
[ "$(count 'dopic' "$ps.same")" -ge 6 ] ||
  e2e_fail "the pictures before the stop differ from the one-thread run's"
[ "$(gs_pages "$ps")" -ge 1 ] || e2e_fail "the stopped run's page does not render"
echo "job_read_ahead: ok"
