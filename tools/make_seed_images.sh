#!/usr/bin/env bash
# Makes the decoders' fuzz seeds of tests/images/seeds again, as tests/images/SOURCES.md
# describes them: the 9 x 7 colour ramp of build/tools/draw_demo in every variant of every
# format that the fuzz targets read, written by netpbm and ImageMagick.
#
#   tools/make_seed_images.sh [BUILD]
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
seeds="${SEEDS_OUT:-$source_dir/tests/images/seeds}"
draw="$build/tools/draw_demo"
[ -x "$draw" ] || { echo "make_seed_images: $draw is missing (build first)" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/pxr-seeds-XXXXXX")"
trap 'rm -rf "$work"' EXIT
ramp="$work/ramp.ppm"
"$draw" ramp >"$ramp"
im() { convert "$ramp" -strip "$@"; }

bmp="$seeds/decode_bmp_fuzz"
im -colors 8 BMP2:"$bmp/core.bmp"
im -monochrome BMP3:"$bmp/mono.bmp"
im -colors 14 -type Palette BMP3:"$bmp/p4.bmp"
im -define bmp:subtype=RGB565 BMP:"$bmp/r565.bmp"
im -type TrueColor BMP3:"$bmp/rgb24.bmp"
im -alpha set -channel A -fx 'i/w' +channel BMP:"$bmp/a32.bmp"
im -colors 31 -type Palette -compress RLE BMP3:"$bmp/rle8.bmp"

pcx="$seeds/decode_pcx_fuzz"
ppmquant 14 "$ramp" 2>/dev/null | ppmtopcx >"$pcx/ega.pcx" 2>/dev/null
ppmtopgm "$ramp" | pgmtopbm | ppmtopcx >"$pcx/mono.pcx" 2>/dev/null
ppmquant 31 "$ramp" 2>/dev/null | ppmtopcx -8bit >"$pcx/p8.pcx" 2>/dev/null
ppmtopcx -24bit "$ramp" >"$pcx/rgb.pcx" 2>/dev/null

tga="$seeds/decode_tga_fuzz"
im -alpha set -channel A -fx 'j/h' +channel -compress None TGA:"$tga/alpha.tga"
im -colorspace Gray -compress RLE TGA:"$tga/grey.tga"
im -colors 20 -type Palette -compress RLE TGA:"$tga/map.tga"
im -type TrueColor -compress None TGA:"$tga/raw.tga"
im -type TrueColor -compress RLE TGA:"$tga/rle.tga"

pnm="$seeds/decode_pnm_fuzz"
ppmtopgm "$ramp" | pgmtopbm | pnmtoplainpnm >"$pnm/plain.pbm"
pnmtoplainpnm "$ramp" >"$pnm/plain.ppm"
im -colorspace Gray -depth 16 -compress None PGM:"$pnm/plain16.pgm"
ppmtopgm "$ramp" | pgmtopbm >"$pnm/raw.pbm"
ppmtopgm "$ramp" >"$pnm/raw.pgm"
cp "$ramp" "$pnm/raw.ppm"
im -depth 16 PPM:"$pnm/raw16.ppm"

# The libraries' target reads a first byte that chooses the decoder (0 GIF, 1 PNG, 2 JPEG,
# 3 TIFF), then the file.
lib="$seeds/decode_libraries_fuzz"
seed() {  # seed NAME SELECTOR IMAGEMAGICK-ARGUMENTS...
  local name="$1" selector="$2"
  shift 2
  { printf "\\x$selector"; im "$@"; } >"$lib/$name.seed"
}
seed GIF 00 GIF:-
seed GIF2 00 -monochrome GIF:-
seed PNG 01 -type TrueColor PNG24:-
seed PNGI 01 -interlace PNG PNG8:-
seed JPG 02 -interlace JPEG -quality 90 JPEG:-
seed JPGB 02 -quality 90 JPEG:-
seed TIF 03 -compress LZW TIFF:-
seed TIFP 03 -colors 8 -type Palette -compress None TIFF:-
# WebP and HEIF through the packages' own encoders (webp, libheif-examples).
im PNG24:"$work/ramp.png"
im -negate PNG24:"$work/ramp2.png"
im -alpha set -channel A -fx 'i/w' +channel PNG32:"$work/alpha.png"
webp="$seeds/decode_webp_fuzz"
mkdir -p "$webp"
cwebp -quiet -q 50 "$work/ramp.png" -o "$webp/lossy.webp"
cwebp -quiet -lossless "$work/ramp.png" -o "$webp/lossless.webp"
cwebp -quiet -q 50 "$work/alpha.png" -o "$webp/alpha.webp"
img2webp -lossless "$work/ramp.png" "$work/ramp2.png" -o "$webp/anim.webp" >/dev/null 2>&1
heif="$seeds/decode_heif_fuzz"
mkdir -p "$heif"
heif-enc -q 30 -o "$heif/heic.heic" "$work/ramp.png" >/dev/null
heif-enc -q 30 -o "$heif/alpha.heic" "$work/alpha.png" >/dev/null
heif-enc -A -q 30 -o "$heif/avif.avif" "$work/ramp.png" >/dev/null

echo "make_seed_images: wrote $(find "$seeds" -path '*_fuzz/*' -newer "$ramp" -type f | wc -l) seeds"
