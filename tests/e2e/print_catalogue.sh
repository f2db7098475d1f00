#!/usr/bin/env bash
# Printing from the real PXR in a tmux terminal: a PostScript catalogue of real image files
# into a file (rendered by Ghostscript: pages, frames, pictures and labels), a second run
# appended to it, a LaserJet run piped into a command as one job, and a stalled printer
# abandoned with Esc.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
export LC_ALL=C

# A short host folder, so that its DOS form is a plain 8.3 path.
e2e_short_dir pxp
base="$E2E_SHORT"
sleeper=""
cleanup() {
  [ -z "$sleeper" ] || kill "$sleeper" 2>/dev/null || true
  e2e_cleanup
}
trap cleanup EXIT
cd "$base"
convert -size 320x200 gradient:white-black CAT.GIF
convert -size 1000x700 gradient:red-blue PHOTO.PNG
convert -size 200x150 pattern:checkerboard -monochrome BW.PBM
cp CAT.GIF 'A(1).GIF'
cp "$build/PXR" .
cp "$build/res/nodelay/PXR.RES" .  # no eject countdown

# run_pxr KEYS_AFTER_START... : starts PXR with the environment and switches in $env and
# $switches, tags every file with A, prints with F1, then leaves with Esc and Y.
run_pxr() {
  tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
  rm -f "$E2E_WORK/status"
  e2e_start "$base" env PXR_LABELS=dos "$@"
  e2e_wait_for 'Page 1 of 1'
  e2e_keys a
  e2e_wait_for '≡PHOTO.PNG|.PHOTO.PNG'
  e2e_keys F1
}

wait_file_stable() {  # waits until the file exists and stops growing
  local last=-1 size
  for _ in $(seq 100); do
    size=$(stat -c %s "$1" 2>/dev/null || echo -1)
    [ "$size" -gt 0 ] && [ "$size" = "$last" ] && return 0
    last=$size
    sleep 0.2
  done
  e2e_fail "$1 never settled"
}

render="$E2E_WORK/render"  # outside the folder PXR lists
mkdir -p "$render"
# A mean grey (e2e_mean: 0 black .. 255 white) that is dark, or white.
dark() { awk -v m="$1" 'BEGIN { exit !(m < 128) }'; }
white() { awk -v m="$1" 'BEGIN { exit !(m > 250) }'; }

# ---- PostScript, landscape, fitted, detailed labels, page numbers, into a file.
run_pxr PXR_LPT1="$base/out.ps" ./PXR /PSC /LAN /FIT /DTY /PGY /DIF
wait_file_stable "$base/out.ps"
e2e_quit
head -c 15 out.ps | grep -q '^%!PS-Adobe-3.0' || e2e_fail "job does not begin with its header"
e2e_render_pages out.ps "$render"
[ "$(ls "$render" | wc -l)" = 1 ] || e2e_fail "expected 1 page, got $(ls "$render" | wc -l)"
text=$(e2e_page_text out.ps)
for label in 'A(1).GIF - 320 by 200 - 256 colours' 'BW.PBM - 200 by 150 - 2 colours' \
  'CAT.GIF - 320 by 200 - 256 colours' 'PHOTO.PNG - 1000 by 700 - Infinite colours' \
  'Vol: NONE - C:\TMP\' 'P1'; do
  grep -qF -- "$label" <<<"$text" || e2e_fail "label '$label' missing from the page"
done
# Landscape frames: 153.96 x 115 points from (116, 655), (275, 655), (435, 655), (116, 525).
# Page rows count from the top: a point y is row 792 - y.
for frame in "116 655" "275 655" "435 655" "116 525"; do
  set -- $frame
  x=$1 y=$2
  dark "$(e2e_mean "$render/page1.pgm" "$x" $((792 - y - 110)) 1 100)" || e2e_fail "no left rule at $x,$y"
  dark "$(e2e_mean "$render/page1.pgm" $((x + 153)) $((792 - y - 110)) 1 100)" || e2e_fail "no right rule at $x,$y"
  dark "$(e2e_mean "$render/page1.pgm" $((x + 5)) $((792 - y - 115)) 140 1)" || e2e_fail "no top rule at $x,$y"
  white "$(e2e_mean "$render/page1.pgm" $((x - 4)) $((792 - y - 110)) 2 100)" || e2e_fail "ink left of $x,$y"
done
white "$(e2e_mean "$render/page1.pgm" 275 $((792 - 525 - 110)) 150 100)" || e2e_fail "the fifth frame is not empty"
# The checkerboard fills its frame half black, half white.
m=$(e2e_mean "$render/page1.pgm" 280 $((792 - 655 - 110)) 140 100)
awk -v m="$m" 'BEGIN { exit !(m > 90 && m < 165) }' || e2e_fail "checkerboard mean $m"

# ---- A second run to the same file is appended as its own job.
rm -f "$render"/*
run_pxr PXR_LPT1="$base/out.ps" ./PXR /PSC /POR /HFT
wait_file_stable "$base/out.ps"
sleep 1
e2e_quit
[ "$(grep -ac '^%!PS-Adobe-3.0' out.ps)" = 2 ] || e2e_fail "the second run was not appended"
e2e_render_pages out.ps "$render"
[ "$(ls "$render" | wc -l)" = 2 ] || e2e_fail "expected 2 pages after two runs"
grep -aq 'gsave 576 360 8' out.ps || e2e_fail "halftone picture without 8-bit samples"

# ---- LaserJet on LPT2, piped into a command: one job per run.
mkdir jobs
run_pxr PXR_LPT2="|cat > \"\$(mktemp $base/jobs/job.XXXXXX)\"" ./PXR /HLJ /LP2 /POR /BYR /DTN
for _ in $(seq 100); do [ -n "$(ls jobs)" ] && break; sleep 0.2; done
[ -n "$(ls jobs)" ] || e2e_fail "no job reached the command"
wait_file_stable "jobs/$(ls jobs | head -1)"
e2e_quit
[ "$(ls jobs | wc -l)" = 1 ] || e2e_fail "expected one job, got $(ls jobs | wc -l)"
job="jobs/$(ls jobs)"
[ "$(head -c 17 "$job" | od -An -c | tr -d ' \n')" = '033&l2A033*c0F033*c8D033)' ] ||
  e2e_fail "the job does not begin with the paper choice and the font download"
[ "$(grep -ac $'\e\*r1A' "$job")" -ge 1 ] || e2e_fail "no raster picture in the job"
[ "$(grep -ao $'\e\*r1A' "$job" | wc -l)" = 4 ] || e2e_fail "expected 4 pictures"
[ "$(tail -c 2 "$job" | od -An -c | tr -d ' ')" = '033E' ] || e2e_fail "the page is not ejected"

# ---- A printer that takes nothing: Esc abandons the picture and, since the printer stays
# busy, gives the job up; the program goes on.
run_pxr PXR_LPT1="|echo \$\$ > $base/sleeper.pid; exec sleep 60" ./PXR /PSC /POR /HFT /FIT
e2e_wait_for 'Printing A\(1\)\.GIF'
sleep 1
for _ in $(seq 50); do [ -s "$base/sleeper.pid" ] && break; sleep 0.1; done
sleeper=$(cat "$base/sleeper.pid" 2>/dev/null || true)
e2e_keys Escape
e2e_wait_for 'Aborting print in A\(1\)\.GIF'
e2e_wait_for 'All done'
e2e_keys Enter
e2e_wait_for 'F1 to print'
e2e_quit
echo "ok"
