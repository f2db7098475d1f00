#!/usr/bin/env bash
# Prints the same catalogues with two builds of PXR, in the same folder and the same real
# terminal (tmux), and compares what reached the printer byte for byte and the screen at the
# end of each run. For a change that must not change what is printed: run it with a build of
# main and a build of the change.
#
# The catalogues: every combination of printer (PostScript, LaserJet), orientation, dither
# (Bayer, diffusion, halftone), paper (Letter, A4) and fit to frame (on, off), with detailed
# labels, over the demo pictures and photographs written here (a big one, a progressive one
# turned by its EXIF orientation, an interlaced PNG) with a damaged GIF, a photograph cut short
# and a file that is no picture among them; then both printers with short labels, with one
# thread, with a printer that fails part way (the reader of a pipe ends), and with Esc while a
# picture goes to a slow printer (there the bytes before the stopped picture are compared, and
# the PostScript job must still render).
#
# Usage: tools/compare_catalogues.sh BASE_BUILD NEW_BUILD [CASE_PATTERN]
#   BASE_BUILD, NEW_BUILD: build folders (each holding PXR and PXR.RES); CASE_PATTERN, a grep
#   pattern, runs only the cases whose names match. Needs tmux, ImageMagick, libjpeg-turbo's
#   jpegtran, exiftool and Ghostscript. Exit status 0 when every case is the same.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 2 ] || { sed -n '2,19p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
base_build="$(realpath "$1")"
new_build="$(realpath "$2")"
only="${3:-.}"
for b in "$base_build" "$new_build"; do
  [ -x "$b/PXR" ] && [ -f "$b/PXR.RES" ] || { echo "$b: no PXR and PXR.RES" >&2; exit 2; }
done
# The end-to-end tests' helpers (the terminal's, and slow_pipe below).
PXR_BUILD_DIR="$new_build" source "$here/tests/e2e/job_lib.bash"
E2E_TIMEOUT=60

# A folder whose host name is a plain 8.3 name: the labels' directory text needs no alias,
# which another PXR run could number differently.
e2e_short_dir CMP
pics="$E2E_SHORT"
cp "$here"/demo/images/*.{JPG,JPE,GIF,PNG,TIF,BMP,PCX,TGA,PGM,PPM,PBM} "$pics"/
(
  cd "$pics"
  convert rose: -resize 1600x1200! -quality 90 BIG.JPG
  convert COFFEE.JPE -resize 1280x768! -interlace Plane PROG.JPG
  jpegtran -perfect -rotate 90 PROG.JPG >TURNED.JPG
  exiftool -q -overwrite_original -n -Orientation=6 TURNED.JPG
  rm PROG.JPG
  convert wizard: -interlace PNG LACED.PNG
  head -c 20000 BIG.JPG >CUT.JPG
  printf 'not a picture' >FAKE.PNG
)

# The configuration block's field offsets (fit_to_frame, eject_delay).
FIT_FIELD=18
EJECT_FIELD=24

# install BUILD FIT: that build's PXR and PXR.RES in the folder, with no eject countdown and
# fit to frame FIT (0 or 1) stored in its configuration block.
install() {
  local build="$1" fit="$2" offset
  cp "$build/PXR.RES" "$pics/PXR.RES"
  cp "$build/PXR" "$pics/PXR"
  "$here/tools/config_offset.sh" "$pics/PXR" "$E2E_WORK/offset.h"
  offset=$(sed -n 's/.*= \([0-9]*\)u;/\1/p' "$E2E_WORK/offset.h")
  [ -n "$offset" ] && [ "$offset" -gt 0 ] || { echo "no configuration block in $build/PXR" >&2; exit 2; }
  printf '\x00\x00' | dd of="$pics/PXR" bs=1 seek=$((offset + EJECT_FIELD)) conv=notrunc status=none
  printf "\\x0$fit\\x00" | dd of="$pics/PXR" bs=1 seek=$((offset + FIT_FIELD)) conv=notrunc status=none
}

# run OUT FIT ENV... -- SWITCHES...: tags every file, prints with F1 until the run is over
# (the All done box), keeps the screen in OUT.screen and leaves PXR.
run() {
  local out="$1" fit="$2" build="$3"
  shift 3
  local envs=() switches=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  switches=("$@")
  install "$build" "$fit"
  local job="$E2E_WORK/job"  # the same destination for both builds
  rm -f "$job"
  E2E_SESSION="pxr-compare-$$-$RANDOM"
  e2e_start "$pics" env PXR_LABELS=dos PXR_LPT1="$job" "${envs[@]}" ./PXR "${switches[@]}"
  e2e_wait_for '\[ Page 1 of' 20
  e2e_keys a
  e2e_keys F1
  e2e_wait_for 'All done' 120
  # The folder above is /tmp, whose time changes with anything made there between two runs:
  # its date on the highlighted entry's row is no part of what a build prints.
  e2e_screen | sed -E 's/(the folder above +folder +)[0-9-]+ [0-9:]+$/\1/' >"$out.screen"
  e2e_keys x
  e2e_wait_for 'F1 to print' 20
  e2e_quit PXR
  tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
  mv "$job" "$out"
}

failures=0
cases=0
differs() { echo "DIFFERS: $*" >&2; failures=$((failures + 1)); }

# same CASE FIT ENV... -- SWITCHES...: the case with both builds, compared whole.
same() {
  local name="$1" fit="$2"
  shift 2
  grep -qE -- "$only" <<<"$name" || return 0
  cases=$((cases + 1))
  local a="$E2E_WORK/$name.base" b="$E2E_WORK/$name.new"
  run "$a" "$fit" "$base_build" "$@"
  run "$b" "$fit" "$new_build" "$@"
  if [ ! -s "$a" ]; then
    differs "$name: the base build printed nothing"
  elif ! cmp -s "$a" "$b"; then
    differs "$name: the printed bytes differ ($(cmp "$a" "$b" 2>&1 | head -n 1))"
  elif ! diff -q "$a.screen" "$b.screen" >/dev/null; then
    differs "$name: the screens at the end differ"
    diff "$a.screen" "$b.screen" >&2 || true
  else
    echo "same: $name ($(wc -c <"$a") bytes)"
  fi
}

for printer in PSC HLJ; do
  for orientation in POR LAN; do
    for dither in BYR DIF HFT; do
      for paper in letter a4; do
        for fit in 1 0; do
          same "$printer-$orientation-$dither-$paper-fit$fit" "$fit" PXR_PAPER="$paper" -- \
            "/$printer" "/$orientation" "/$dither" /DTY
        done
      done
    done
  done
  same "$printer-short-labels" 1 -- "/$printer" /DTN
  same "$printer-one-thread" 1 PXR_THREADS=1 -- "/$printer" /POR /DIF
  same "$printer-page-numbers-off" 0 -- "/$printer" /LAN /BYR /PGN
done

# A printer that fails part way: the pipe's reader ends after 150000 bytes.
for printer in PSC HLJ; do
  name="$printer-printer-fails"
  grep -qE -- "$only" <<<"$name" || continue
  cases=$((cases + 1))
  for build in base new; do
    dest="$E2E_WORK/job"  # the same for both builds: the failure text names it
    rm -f "$dest"
    b="$base_build"
    [ "$build" = base ] || b="$new_build"
    install "$b" 1
    E2E_SESSION="pxr-compare-$$-$RANDOM"
    e2e_start "$pics" env PXR_LABELS=dos "PXR_LPT1=|head -c 150000 > $dest" ./PXR "/$printer" /HFT
    e2e_wait_for '\[ Page 1 of' 20
    e2e_keys a
    e2e_keys F1
    e2e_wait_for 'All done' 60
    e2e_screen | sed -n '23p' >"$E2E_WORK/$name.$build.screen"
    e2e_keys x
    e2e_wait_for 'F1 to print' 20
    e2e_quit PXR
    tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
    mv "$dest" "$E2E_WORK/$name.$build"
  done
  a="$E2E_WORK/$name.base"
  if cmp -s "$a" "$E2E_WORK/$name.new" && diff -q "$a.screen" "$E2E_WORK/$name.new.screen" >/dev/null; then
    echo "same: $name ($(cat "$a.screen" | sed 's/^ *//'))"
  else
    differs "$name: the bytes or the failure text differ"
  fi
done

# Esc while the fourth picture (or a later one) goes to a slow printer.
for printer in PSC HLJ; do
  name="$printer-escape"
  grep -qE -- "$only" <<<"$name" || continue
  cases=$((cases + 1))
  start_mark="dopic"
  [ "$printer" = PSC ] || start_mark=$'\e*r1A'
  for build in base new; do
    dest="$E2E_WORK/$name.$build"
    b="$base_build"
    [ "$build" = base ] || b="$new_build"
    install "$b" 1
    E2E_SESSION="pxr-compare-$$-$RANDOM"
    e2e_start "$pics" env PXR_LABELS=dos "PXR_LPT1=$(slow_pipe "$dest" 0.02)" ./PXR "/$printer" /HFT /POR /DTN
    e2e_wait_for '\[ Page 1 of' 20
    e2e_keys a
    e2e_keys F1
    e2e_wait_for 'Printing [A-Z0-9.~]+ . image ([4-9]|1[0-9]) of' 60
    e2e_keys Escape
    e2e_wait_for 'Aborting print in' 30
    e2e_screen | grep -oE 'Aborting print in [A-Z0-9.~]+' >"$dest.screen"
    e2e_wait_for 'All done' 30
    e2e_keys x
    e2e_wait_for 'F1 to print' 30
    e2e_quit PXR
    tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
  done
  a="$E2E_WORK/$name.base"
  b="$E2E_WORK/$name.new"
  # The bytes before the first difference hold every picture before the stopped one in both.
  common=$( (cmp "$a" "$b" 2>/dev/null || true) | awk '{print $5}' | tr -d ,)
  [ -n "$common" ] || common=$(($(wc -c <"$a") + 1))
  head -c "$((common - 1))" "$a" >"$a.common"
  pictures=$({ grep -a -o -F -- "$start_mark" "$a.common" || true; } | wc -l)
  stopped=$(sed 's/Aborting print in //' "$a.screen")
  renders=yes
  if [ "$printer" = PSC ]; then
    for f in "$a" "$b"; do
      gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=nullpage "$f" >"$f.gs" 2>&1 || renders=no
      ! grep -qi error "$f.gs" || renders=no
    done
  fi
  if [ "$pictures" -lt 3 ] || [ "$renders" = no ]; then
    differs "$name: only $pictures pictures in common before the stop (renders: $renders)"
  else
    echo "same: $name ($pictures pictures in common, stopped at $stopped and $(sed 's/Aborting print in //' "$b.screen"))"
  fi
done

echo "$cases cases, $failures differ"
[ "$failures" -eq 0 ]
