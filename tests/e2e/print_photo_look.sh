#!/usr/bin/env bash
# The photo look from the real PXR in tmux: the same catalogue printed with the default look,
# with PXR_LOOK=photo and with /PHO, each page rendered by Ghostscript. The default puts the
# pictures at their frames' tops, through the tone tables and in grey; the photo look centres
# them, keeps their grey and prints colour in colour; in every look a Bayer picture repeats
# every 8 dots of a 300 dpi page. On a LaserJet, colour changes nothing.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
export LC_ALL=C

e2e_short_dir pxl
base="$E2E_SHORT"
cd "$base"
# A wide grey picture: fitted to a portrait frame it fills the width and a third of the height.
# A colour photograph after it (netpbm files are listed before JPEG files).
convert -size 1000x400 xc:'gray(138)' -depth 8 GREY.PGM
convert rose: -resize 1000x700! -quality 90 ROSE.JPG
cp "$build/PXR" .
cp "$build/res/nodelay/PXR.RES" .
render="$E2E_WORK/render"
mkdir -p "$render"

# print_look OUT ARGS...: prints every file into OUT with env ARGS (variables, then ./PXR and
# its switches) and waits for the run's end (the document's trailer).
print_look() {
  local out="$1"
  shift
  e2e_start "$base" env PXR_LPT1="$base/$out" "$@"
  e2e_wait_for 'Page 1 of 1'
  e2e_keys a
  e2e_wait_for '≡GREY.PGM|.GREY.PGM'
  e2e_keys F1
  e2e_wait_file '^%%EOF' "$base/$out" 30
  e2e_quit
}

# page PS DPI NAME: renders the first page of PS into $render/NAME.pgm.
page() {
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r"$2" -dDEVICEWIDTHPOINTS=612 \
    -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA -dLastPage=1 -sOutputFile="$render/$3.pgm" "$1"
}

# Frame 0 of a portrait Letter page: x 20 to 158.96, y 597 to 770 points, rows 22 to 195 of a
# 72 dpi page. gaps PGM: the blank rows above and below the picture inside the frame's rules.
gaps() {
  local box
  box=$(convert "$1" -crop 130x165+24+26 +repage -trim -format '%h %Y' info:)
  set -- $box
  echo $(($2 + 26 - 22)) $((195 - ($2 + 26 + $1)))
}
# mean PGM: the picture's mean grey (0 black .. 255 white), inside its frame.
mean() { convert "$1" -crop 120x40+30+$2 +repage -format '%[fx:int(mean*255+0.5)]' info:; }
# colour PS: how far red stands from green in frame 1 (0 for a grey picture), at 72 dpi.
colour() {
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r72 -dDEVICEWIDTHPOINTS=612 \
    -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA -dLastPage=1 -sOutputFile="$render/colour.ppm" "$1"
  convert "$render/colour.ppm" -crop 120x60+174+80 +repage -fx 'abs(r-g)' \
    -format '%[fx:int(mean*255+0.5)]' info:
}

print_look default.ps ./PXR /PSC /POR /FIT /DIF
print_look photo.ps PXR_LOOK=photo ./PXR /PSC /POR /FIT /DIF
print_look switches.ps ./PXR /PSC /POR /FIT /DIF /PHO
cmp -s photo.ps switches.ps || e2e_fail "PXR_LOOK=photo and /PHO printed differently"
page default.ps 72 default
page photo.ps 72 photo

read -r top bottom <<<"$(gaps "$render/default.pgm")"
# (The rows next to the rules are left out: a picture that meets the top shows 4.)
[ "$top" -le 4 ] || e2e_fail "default: the picture stands $top points below the frame's top"
read -r top bottom <<<"$(gaps "$render/photo.pgm")"
[ "$top" -ge 50 ] && [ $((top - bottom)) -le 2 ] && [ $((bottom - top)) -le 2 ] ||
  e2e_fail "photo look: $top points above the picture, $bottom below"

# The tone tables lighten the picture; the neutral tone keeps the file's grey of 138.
m=$(mean "$render/default.pgm" 30)
[ "$m" -gt 150 ] || e2e_fail "default: mean grey $m, not lightened by the tone tables"
m=$(mean "$render/photo.pgm" 90)
[ "$m" -ge 134 ] && [ "$m" -le 142 ] || e2e_fail "neutral tone: mean grey $m instead of 138"
# The rose in colour in the photo look only.
c=$(colour default.ps)
[ "$c" -le 1 ] || e2e_fail "default: the rose has colour ($c)"
c=$(colour photo.ps)
[ "$c" -ge 20 ] || e2e_fail "photo look: the rose has no colour ($c)"

# A LaserJet prints grey whatever the look asks.
"$build/PXR" --print --output="$base/hlj.pcl" /HLJ /POR /FIT ROSE.JPG GREY.PGM 2>/dev/null
PXR_COLOUR=1 "$build/PXR" --print --output="$base/hlj_colour.pcl" /HLJ /POR /FIT ROSE.JPG \
  GREY.PGM 2>/dev/null
cmp -s hlj.pcl hlj_colour.pcl || e2e_fail "PXR_COLOUR=1 changed the LaserJet's bytes"

# A Bayer picture at 300 dpi, default look: every dot as the one 8 dots to its right and
# below, over the picture's whole width and height.
print_look bayer.ps ./PXR /PSC /POR /FIT /BYR
page bayer.ps 300 bayer
# The picture: x 20 to 158.24 points (pixels 84 to 659), rows 92 to 322 from the top.
ref=$(mktemp "$E2E_WORK/refXXXX.pgm")
convert "$render/bayer.pgm" -crop 560x200+90+110 +repage "$ref"
for shift in "98+110" "90+118"; do
  moved=$(mktemp "$E2E_WORK/movedXXXX.pgm")
  convert "$render/bayer.pgm" -crop "560x200+$shift" +repage "$moved"
  differ=$(compare -metric AE "$ref" "$moved" null: 2>&1 || true)
  [ "$differ" = 0 ] || e2e_fail "Bayer pattern out of step by $shift: $differ dots differ"
done
echo "print_photo_look: centred, neutral and seamless as asked"
