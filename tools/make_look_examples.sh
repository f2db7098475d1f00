#!/usr/bin/env bash
# Makes the pictures of the README's "The photo look" again: each shows one frame of a
# catalogue printed from the demo pictures in the default look (left) and with one setting
# of the look (right), PostScript rendered by Ghostscript at 300 dpi and reduced to 100 dpi
# by ImageMagick's box filter (the scaling example is a part of the frame at 300 dpi, each
# dot drawn twice as large).
#
#   tools/make_look_examples.sh [BUILD]   (needs Ghostscript and ImageMagick; writes docs/images)
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
demo="$source_dir/demo/images"
out="${LOOK_OUT:-$source_dir/docs/images}"
for tool in gs convert; do
  command -v "$tool" >/dev/null || { echo "make_look_examples: $tool is missing" >&2; exit 1; }
done
[ -x "$build/PXR" ] || { echo "make_look_examples: $build/PXR is missing (build first)" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/pxr-look-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp "$build/PXR" "$build/res/nodelay/PXR.RES" "$work"/
cp "$demo/CAT.JPG" "$demo/CAMERA.PGM" "$work"/
cd "$work"
# Thin lines to reduce: the demo's line drawing three times across and down (768 x 576).
convert "$demo/LINES.PBM" -write mpr:tile +delete -size 768x576 tile:mpr:tile LINES3.PBM

# frame NAME PICTURE SWITCHES...: the first frame of a portrait Letter page with its label,
# printed with the switches, as NAME.png at 300 dpi.
frame() {
  local name="$1" picture="$2"
  shift 2
  rm -f "$name.ps"  # a file destination keeps earlier runs
  env -u PXR_LOOK -u PXR_SCALE -u PXR_CENTRE -u PXR_TONE -u PXR_COLOUR PXR_PAPER=letter \
    ./PXR --print --output="$name.ps" /PSC /POR /FIT /DTN /PGN "$@" "$picture" 2>/dev/null
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r300 -dDEVICEWIDTHPOINTS=612 \
    -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA -sOutputFile="$name.png" "$name.ps"
  # Points 17 to 161 across, 773 down to 580: the frame and its label line.
  convert "$name.png" -strip -crop 600x804+71+79 +repage "$name.png"
}

# pair OUT PICTURE "DEFAULT SWITCHES" "SETTING SWITCHES": the two frames side by side at
# 100 dpi.
pair() {
  local target="$1" picture="$2"
  frame left "$picture" $3
  frame right "$picture" $4
  convert left.png right.png -bordercolor white -border 8 +append -filter box -resize 33.333% \
    -strip "$out/$target"
}

mkdir -p "$out"
pair look-centre.png CAT.JPG "/DIF" "/DIF /CEN"
pair look-neutral.png CAMERA.PGM "/DIF" "/DIF /NEU"
pair look-colour.png CAT.JPG "/DIF" "/DIF /COL"
pair look-photo.png CAT.JPG "/DIF" "/DIF /PHO"
# Scaling: a part of the frame at 300 dpi, through the printer's halftoning (grey samples).
frame left LINES3.PBM /HFT
frame right LINES3.PBM /HFT /ARE
for side in left right; do
  convert "$side.png" -crop 200x200+80+80 +repage -scale 200% "$side.png"
done
convert left.png right.png -bordercolor white -border 8 +append -strip "$out/look-area.png"
echo "make_look_examples: wrote $(cd "$out" && ls look-*.png | wc -l) pictures in $out"
