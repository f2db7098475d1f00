#!/usr/bin/env bash
# The paper comes from PXR_PAPER, else from the host's paper setting (PAPERSIZE, then the paper
# file), else it is Letter. A full A4 page of PostScript, rendered by Ghostscript on a fixed A4
# medium, keeps its frames, labels and page number at least 1/6 inch inside the sheet and
# centred; a LaserJet job on A4 chooses A4 for its page.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

small_pictures 16  # one portrait page
printf 'a4\n' >"$E2E_WORK/papersize"
printf 'letter\n' >"$E2E_WORK/papersize.letter"

# print_all ENV... -- ARGS...: PXR with the host settings ENV (PXR_PAPER unset unless ENV sets
# it) and LPT1 going to the file $OUT; every file tagged and printed. The run ends when the
# selector is back, and the file's last bytes then hold $LAST_BYTES.
print_all() {
  local settings=()
  while [ "$1" != -- ]; do settings+=("$1"); shift; done
  shift
  rm -f "$OUT"
  e2e_start "$dir" env -u PXR_PAPER "${settings[@]}" PXR_LABELS=dos PXR_LPT1="$OUT" ./PXR "$@"
  e2e_wait_for '\[ Page 1 of' 10
  e2e_keys a
  e2e_keys F1
  local waited=0
  until [ -f "$OUT" ] && tail -c 16 "$OUT" | grep -qaF -- "$LAST_BYTES"; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt 300 ] || e2e_fail "the run into $OUT never ended"
  done
  leave_pxr
}
media() { grep -a '^%%DocumentMedia:' "$1" | tr -d '\r'; }

# PAPERSIZE says A4; the paper file says Letter but PAPERSIZE comes first.
LAST_BYTES='%%EOF'  # the trailer's last line
OUT="$E2E_WORK/a4.ps"
print_all PAPERSIZE=a4 PAPERCONF="$E2E_WORK/papersize.letter" -- /PSC /POR /DTY /PGY /FIT
[ "$(media "$OUT")" = '%%DocumentMedia: A4 595 842 0 () ()' ] || e2e_fail "not an A4 job"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r72 -sPAPERSIZE=a4 -dFIXEDMEDIA \
  -sOutputFile="$OUT-%d.pgm" "$OUT" >"$OUT.log" 2>&1 || e2e_fail "Ghostscript: $(cat "$OUT.log")"
[ ! -s "$OUT.log" ] || e2e_fail "Ghostscript says: $(cat "$OUT.log")"
[ "$(ls "$OUT"-*.pgm | wc -l)" = 1 ] || e2e_fail "the A4 run is not one page"
# The ink's bounding box on the 595 x 842 sheet: WIDTHxHEIGHT+LEFT+TOP.
box=$(convert "$OUT-1.pgm" -threshold 50% -negate -trim -format '%w %h %X %Y' info: | tr -d +)
read -r w h left top <<<"$box"
right=$((595 - left - w))
bottom=$((842 - top - h))
for m in "$left" "$right" "$top" "$bottom"; do
  [ "$m" -ge 12 ] || e2e_fail "a margin of $m points (left $left right $right top $top bottom $bottom)"
done
[ $((left - right)) -le 2 ] && [ $((right - left)) -le 2 ] || e2e_fail "not centred: $left, $right"
[ $((top - bottom)) -le 2 ] && [ $((bottom - top)) -le 2 ] || e2e_fail "not centred: $top, $bottom"
text=$(e2e_page_text "$OUT")
for label in 'P13.GIF - 70 by 46 - 256 colours' 'Vol: NONE - C:\' 'P1'; do
  grep -qF -- "$label" <<<"$text" || e2e_fail "'$label' missing from the A4 page"
done

# PXR_PAPER overrides the host's A4; the paper file alone says A4 too.
OUT="$E2E_WORK/letter.ps"
print_all PXR_PAPER=letter PAPERSIZE=a4 -- /PSC /LAN
[ "$(media "$OUT")" = '%%DocumentMedia: Letter 612 792 0 () ()' ] || e2e_fail "PXR_PAPER=letter ignored"
OUT="$E2E_WORK/a4.pcl"
LAST_BYTES=$'P2\eE'  # the second page's number and its reset
cp A.GIF P14.GIF  # a second page
print_all -u PAPERSIZE PAPERCONF="$E2E_WORK/papersize" -- /HLJ /POR /PGY
[ "$(head -c 16 "$OUT" | od -An -c | tr -d ' \n')" = '033&l26A033*c0F033*c8D' ] ||
  e2e_fail "the LaserJet job does not choose A4 first"
[ "$(count $'\e&l26A' "$OUT")" = 2 ] || e2e_fail "the second page does not choose A4 again"
[ "$(count $'\e&l2A' "$OUT")" = 0 ] || e2e_fail "a page chooses Letter"
echo "print_paper: ok"
