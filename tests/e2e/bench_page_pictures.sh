#!/usr/bin/env bash
# The catalogue benchmark times a tool only when page_pictures finds every picture it was sent
# on the right pages: it passes PXR's PostScript and LaserJet catalogues and the peers'
# montages of the same pictures, and fails a count that is not what is on the pages (a tool
# that left pictures out, or printed more). decode_floor decodes what it is given and refuses
# a file that is no JPEG.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

checker="$BUILD/bench/page_pictures"
floor="$BUILD/bench/decode_floor"
small_pictures 20

# print_all OUT END SWITCH...: every file printed by PXR into OUT; END is the last bytes of
# a complete job.
print_all() {
  local out="$1" end="$2"
  shift 2
  rm -f "$out"
  e2e_start "$dir" env PXR_LPT1="$out" ./PXR "$@"
  e2e_wait_for '\[ Page 1 of' 10
  e2e_keys a F1
  local waited=0
  until tail -c "${#end}" "$out" 2>/dev/null | cmp -s - <(printf '%s' "$end"); do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt 300 ] || e2e_fail "$out was never complete"
  done
  e2e_wait_for 'F1 to print' 10
  leave_pxr
}
print_all "$E2E_WORK/pxr.ps" $'%%EOF\r\n' /PSC /POR /FIT /HFT
print_all "$E2E_WORK/pxr.pcl" $'\033E' /HLJ /POR /FIT /DIF

# render PS: the pages of a PostScript file as PGM files, Letter for PXR's.
render() {
  rm -f "$1"-*.pgm
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r20 -sPAPERSIZE=letter -dFIXEDMEDIA \
    -sOutputFile="$1-%d.pgm" "$1" >/dev/null 2>&1 || e2e_fail "Ghostscript cannot render $1"
  ls "$1"-*.pgm
}
mapfile -t pxr_pages < <(render "$E2E_WORK/pxr.ps")
files=(*.GIF *.PNG *.JPG)
montage "${files[@]:0:5}" -tile 4x4 -geometry 60x75+4+4 -depth 8 "$E2E_WORK/grid.pgm"
gm montage -tile 4x4 -geometry 60x75+4+4 "${files[@]:0:5}" -depth 8 "$E2E_WORK/fitted.pgm"

# layout expected output what the checker says (its status, its line)
cases=(
  "pxr 20 pxr.ps 0 pages 2 pictures 20"
  "pxr 21 pxr.ps 1 pages 2 pictures 20"
  "pxr 19 pxr.ps 1 pages 2 pictures 20"
  "pxr 20 pxr.pcl 0 pages 2 pictures 20"
  "pxr 24 pxr.pcl 1 pages 2 pictures 20"
  "grid 5 grid.pgm 0 pages 1 pictures 5"
  "grid 6 grid.pgm 1 pages 1 pictures 5"
  "fitted 5 fitted.pgm 0 pages 1 pictures 5"
  "fitted 7 fitted.pgm 1 pages 1 pictures 5"
)
for c in "${cases[@]}"; do
  read -r layout expected output status line <<<"$c"
  if [ "$output" = pxr.ps ]; then
    args=("${pxr_pages[@]}")
  else
    args=("$E2E_WORK/$output")
  fi
  got_status=0
  got=$("$checker" "$layout" "$expected" "${args[@]}") || got_status=$?
  [ "$got_status" = "$status" ] ||
    e2e_fail "$layout $expected $output: status $got_status, not $status ($got)"
  [ "$got" = "$line" ] || e2e_fail "$layout $expected $output: '$got', not '$line'"
done

report=$("$floor" C.JPG C.JPG) || e2e_fail "decode_floor failed on a JPEG"
[[ "$report" == "files 2 megapixels "* ]] || e2e_fail "decode_floor reported '$report'"
if "$floor" C.JPG A.GIF >/dev/null 2>&1; then e2e_fail "decode_floor took a GIF"; fi
echo PASS
