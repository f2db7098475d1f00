#!/usr/bin/env bash
# Makes the pictures of demo/images again, as demo/images/SOURCES.md describes them: the
# drawings and test patterns of build/tools/draw_demo, and photographs from the sample data
# of Debian's python3-skimage package (downloaded, not installed).
#
#   tools/make_demo_images.sh [BUILD]      (needs ImageMagick and netpbm; writes demo/images)
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
draw="$build/tools/draw_demo"
out="${DEMO_OUT:-$source_dir/demo/images}"
skimage_version="0.19.3-8"
[ -x "$draw" ] || { echo "make_demo_images: $draw is missing (build first)" >&2; exit 1; }
work="$(mktemp -d "${TMPDIR:-/tmp}/pxr-demo-XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Our own drawings, written as Netpbm and converted.
"$draw" lines >"$work/lines.ppm"
ppmtogif <"$work/lines.ppm" >"$out/LINES.GIF" 2>/dev/null
"$draw" lines-bw >"$out/LINES.PBM"
"$draw" checker | convert - -strip -type bilevel BMP3:"$out/CHECKER.BMP"
"$draw" gradient | pnmtopng >"$out/GRADIENT.PNG"
"$draw" cube | ppmtopcx -8bit >"$out/CUBE.PCX" 2>/dev/null
"$draw" waves | convert - -strip -type Palette -compress RLE TGA:"$out/WAVES.TGA"
"$draw" tiles | convert - -strip -type Palette -compress RLE BMP3:"$out/TILES.BMP"
"$draw" rings | convert - -strip PNG8:"$out/RINGS.PNG"
# The damaged file: the line drawing cut off in the middle of its picture data.
head -c 1500 "$out/LINES.GIF" >"$out/BROKEN.GIF"

# Photographs from the package's sample data.
(cd "$work" && apt-get -o APT::Sandbox::User=root download -q "python3-skimage=$skimage_version" >/dev/null)
dpkg-deb -x "$work"/python3-skimage_*.deb "$work/pkg"
data="$work/pkg/usr/lib/python3/dist-packages/skimage/data"
convert "$data/chelsea.png" -strip -quality 85 "$out/CAT.JPG"
convert "$data/chelsea.png" -strip -resize 70x47! "$out/CAT.PPM"
convert "$data/coffee.png" -strip -quality 80 "$out/COFFEE.JPE"
convert "$data/coffee.png" -strip -resize 150x100 -compress LZW "$out/COFFEE.TIF"
convert "$data/camera.png" -strip -resize 168x168 "$out/CAMERA.PGM"
echo "make_demo_images: wrote $(ls "$out" | grep -vc SOURCES.md) files in $out"
