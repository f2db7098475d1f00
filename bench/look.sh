#!/usr/bin/env bash
# Photo-look benchmark: the photo set printed as one PostScript catalogue (portrait, fitted)
# by PXR --print, with one thread (PXR_THREADS=1, so that CPU time is the work itself) and
# with the read-ahead on every processor: exact sampling against area reduction, grey samples
# (/HFT) and error diffusion (/DIF), then the colour job (/COL) and the whole photo look
# (/PHO) beside the grey one. The commands alternate run by run; the table shows the median
# wall time, CPU time (user + system), peak memory and the size of the pages, and each CPU
# time against exact sampling's with the same dither (the colour rows against the grey
# samples of /HFT). Every output is checked for its pages and pictures.
#
#   bench/look.sh [BUILD] [PHOTOS]    BENCH_RUNS (default 3) runs of each command
#
# PHOTOS is a folder of JPEG photographs: by default the benchmark's photo set
# (bench/photos.sh), else PXR_BENCH_PHOTOS.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
photos="${2:-${PXR_BENCH_PHOTOS:-}}"
if [ -z "$photos" ] && [ -x "$source_dir/bench/photos.sh" ]; then
  photos="$("$source_dir/bench/photos.sh")"
fi
[ -n "$photos" ] && [ -d "$photos" ] ||
  { echo "look: no photo folder (give one, or set PXR_BENCH_PHOTOS)" >&2; exit 1; }
runs="${BENCH_RUNS:-3}"
for tool in gs identify /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "look: $tool is missing (make deps)" >&2; exit 1; }
done
res="$build/res/nodelay/PXR.RES"
for f in "$res" "$build/bench/page_pictures"; do
  [ -e "$f" ] || { echo "look: $f is missing (build first)" >&2; exit 1; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/pxr-look-bench-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp "$build/PXR" "$res" "$work/"
files=()
while IFS= read -r f; do
  files+=("$photos/$f")
done < <(cd "$photos" && ls | grep -iE '\.(JPG|JPE)$' | LC_ALL=C sort)
count=${#files[@]}
[ "$count" -gt 0 ] || { echo "look: no JPEG in $photos" >&2; exit 1; }
pixels=$(identify -format '%w %h\n' "${files[@]}" 2>/dev/null |
  awk '{s += $1 * $2} END {printf "%.0f", s / 1e6}')
echo "Photographs: $count from $photos, $pixels megapixels; $(nproc) processors"

declare -A walls cpus peaks sizes
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

# measure NAME THREADS SWITCHES...: one catalogue of every photograph.
measure() {
  local name="$1" threads="$2" out="$work/out.ps" setting=()
  shift 2
  [ "$threads" = all ] || setting=(PXR_THREADS="$threads")
  rm -f "$out"
  (cd "$work" && env -u PXR_LOOK -u PXR_SCALE -u PXR_CENTRE -u PXR_TONE -u PXR_COLOUR \
    PXR_PAPER=letter "${setting[@]}" /usr/bin/time -f '%e %U %S %M' -o "$work/time" \
    ./PXR --print --output="$out" /PSC /POR /FIT "$@" "${files[@]}" 2>"$work/err") ||
    { echo "look: $name failed:" >&2; tail -n 3 "$work/err" >&2; exit 1; }
  # The pages hold every picture, each in its frame (bench/page_pictures).
  rm -rf "$work/pages" && mkdir "$work/pages"
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r20 -sPAPERSIZE=letter -dFIXEDMEDIA \
    -sOutputFile="$work/pages/%04d.pgm" "$out" >"$work/gs.log" 2>&1 ||
    { echo "look: $name: Ghostscript failed" >&2; exit 1; }
  "$build/bench/page_pictures" pxr "$count" "$work/pages"/*.pgm >"$work/check" ||
    { echo "look: $name printed $(cat "$work/check"), not $count pictures" >&2; exit 1; }
  local e u s m
  read -r e u s m < <(tail -n 1 "$work/time")
  walls[$name]+="$e "
  cpus[$name]+="$(awk -v u="$u" -v s="$s" 'BEGIN {print u + s}') "
  peaks[$name]+="$m "
  sizes[$name]=$(stat -c %s "$out")
}

# name | threads | switches | the exact-sampling row its CPU time is set against
rows=(
  "exact /HFT|1|/HFT|exact /HFT"
  "area /HFT|1|/HFT /ARE|exact /HFT"
  "exact /DIF|1|/DIF|exact /DIF"
  "area /DIF|1|/DIF /ARE|exact /DIF"
  "colour /COL|1|/DIF /COL|exact /HFT"
  "photo look /PHO|1|/DIF /PHO|exact /HFT"
  "exact /HFT, read-ahead|all|/HFT|exact /HFT, read-ahead"
  "area /HFT, read-ahead|all|/HFT /ARE|exact /HFT, read-ahead"
  "colour /COL, read-ahead|all|/DIF /COL|exact /HFT, read-ahead"
)
for r in $(seq 1 "$runs"); do
  for row in "${rows[@]}"; do
    IFS='|' read -r name threads switches _ <<<"$row"
    # shellcheck disable=SC2086
    measure "$name" "$threads" $switches
  done
  echo "  run $r done"
done

echo
echo "Photo look, PostScript catalogue of $count photographs, PXR /PSC /POR /FIT (median of $runs runs)"
printf '  %-26s %8s %8s %8s %9s %10s\n' "" "wall s" "CPU s" "peak MB" "pages MB" "CPU ratio"
for row in "${rows[@]}"; do
  IFS='|' read -r name _ _ base <<<"$row"
  awk -v t="$name" -v w="$(echo "${walls[$name]}" | median)" -v c="$(echo "${cpus[$name]}" | median)" \
      -v m="$(echo "${peaks[$name]}" | median)" -v z="${sizes[$name]}" \
      -v b="$(echo "${cpus[$base]}" | median)" 'BEGIN {
    printf "  %-26s %8.2f %8.2f %8.1f %9.1f %10.2f\n", t, w, c, m / 1024, z / 1048576, c / b }'
done
awk -v a="$(echo "${cpus["area /HFT"]}" | median)" -v e="$(echo "${cpus["exact /HFT"]}" | median)" \
    -v ad="$(echo "${cpus["area /DIF"]}" | median)" -v ed="$(echo "${cpus["exact /DIF"]}" | median)" 'BEGIN {
  printf "  area CPU / exact CPU, one thread: %.2f (/HFT), %.2f (/DIF) (goal: at most 1.15)\n", a / e, ad / ed }'
