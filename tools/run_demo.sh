#!/usr/bin/env bash
# Starts PXR in a demo folder with the bundled sample images and PXR.RES beside them, and says
# afterwards where the printed pages went and how to look at them.
#   tools/run_demo.sh [BUILD_DIR]
# Printed pages go to LPT1.PRN in that folder unless PXR_LPT1 names another destination.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
demo="$build/demo"
mkdir -p "$demo"
shopt -s nullglob
images=()
for f in "$source_dir"/demo/images/*; do
  [ "$(basename "$f")" = SOURCES.md ] || images+=("$f")
done
if [ ${#images[@]} -gt 0 ]; then
  cp -f "${images[@]}" "$demo"/
else
  echo "run_demo: no sample images in demo/images" >&2
fi
# Pictures in today's formats, made from the samples with the packages' own encoders; their
# long extensions show under 8.3 aliases (CAT.webp as CAT~1.WEB).
if [ -f "$demo/CAT.JPG" ]; then
  command -v cwebp >/dev/null && cwebp -quiet -q 85 "$demo/CAT.JPG" -o "$demo/CAT.webp" || true
  command -v heif-enc >/dev/null && heif-enc -q 85 -o "$demo/CAT.heic" "$demo/CAT.JPG" >/dev/null || true
  command -v heif-enc >/dev/null && heif-enc -A -q 85 -o "$demo/CAT.avif" "$demo/CAT.JPG" >/dev/null || true
fi

# The demo's PXR is refreshed from the build, but the settings a user saved in it with
# PXRINSTL (its configuration block) are carried over into the new copy.
block_size=114
block_offset() {  # program: the file offset of its configuration block, or nothing
  local header
  header=$(mktemp)
  "$source_dir/tools/config_offset.sh" "$1" "$header" 2>/dev/null &&
    sed -n 's/.*CONFIG_FILE_OFFSET = \([0-9]*\)u;.*/\1/p' "$header" | grep -v '^0$' || true
  rm -f "$header"
}
block_bytes() {  # program offset first count: bytes of its block as decimal numbers
  od -An -tu1 -j $(($2 + $3)) -N "$4" "$1" | xargs
}
install_program() {
  local new="$build/PXR" old="$demo/PXR" fresh old_at new_at
  fresh=$(mktemp "$demo/.PXR.XXXXXX")
  cp -f "$new" "$fresh"
  chmod 755 "$fresh"
  if [ -f "$old" ] && ! cmp -s "$old" "$new"; then
    old_at=$(block_offset "$old")
    new_at=$(block_offset "$new")
    if [ -z "$old_at" ] || [ -z "$new_at" ]; then
      echo "run_demo: the settings in $old could not be read; it starts from the defaults" >&2
    elif [ "$(block_bytes "$old" "$old_at" 0 3)" != "80 88 82" ] ||
         [ "$(block_bytes "$old" "$old_at" 30 3)" != "$(block_bytes "$new" "$new_at" 30 3)" ]; then
      echo "run_demo: the settings in $old are of another version; it starts from the defaults" >&2
    elif [ "$(block_bytes "$old" "$old_at" 0 $block_size)" != \
           "$(block_bytes "$new" "$new_at" 0 $block_size)" ]; then
      dd if="$old" bs=1 skip="$old_at" count=$block_size status=none |
        dd of="$fresh" bs=1 seek="$new_at" conv=notrunc status=none
      echo "run_demo: kept the settings saved in $old"
    fi
  fi
  mv -f "$fresh" "$old"
}
install_program
cp -f "$build/res/nodelay/PXR.RES" "$demo"/ 2>/dev/null || cp -f "$build/PXR.RES" "$demo"/
cd "$demo"
status=0
./PXR "$@" || status=$?
output="${PXR_LPT1:-$demo/LPT1.PRN}"
if [ -z "${PXR_LPT1:-}" ] && [ -s "$demo/LPT1.PRN" ]; then
  cat <<MSG

Printed pages went to $output (each print run is appended).
View them with Ghostscript:   gs $output
or make a PDF:                ps2pdf $output $demo/catalogue.pdf
(LaserJet output, after /HLJ, is PCL: send it to a LaserJet, e.g. lp -o raw $output)
MSG
elif [ -z "${PXR_LPT1:-}" ]; then
  echo
  echo "Nothing was printed. Tag images with T (or all with A) and press F1 to print them"
  echo "into $output."
fi
exit "$status"
