#!/usr/bin/env bash
# A folder of N photographs of a set in a mixed order, as a user's folder holds them: the set
# repeated as often as N needs, each round in an order of its own, so that the copies of one
# photograph lie a round apart and never side by side (side by side, the same long decodes
# would run at once, which no real folder asks for). The files are named M0001.JPG,
# M0002.JPG, ... in that order (the order the selector lists and PXR prints them), hard links
# to the set's files where the file system allows.
#
#   bench/mixed_folder.sh PHOTOS N DIR      PHOTOS: a folder of JPEG files; N up to 9999
#
# The orders come from a fixed generator, so that every machine makes the same folder.
set -euo pipefail
photos="$1" n="$2" dir="$3"
mapfile -t files < <(cd "$photos" && ls | grep -iE '\.(JPG|JPE)$' | LC_ALL=C sort)
count=${#files[@]}
[ "$count" -gt 0 ] || { echo "mixed_folder: no JPEG files in $photos" >&2; exit 1; }
[ "$n" -ge 1 ] && [ "$n" -le 9999 ] || { echo "mixed_folder: N must be 1 to 9999" >&2; exit 1; }
mkdir -p "$dir"
# One line a file of the folder: the index of its photograph in the set. Each round is a
# Fisher-Yates shuffle driven by the minimal standard generator (products below 2^53, exact in
# every awk) seeded with the round.
awk -v n="$n" -v count="$count" 'BEGIN {
  for (i = 0; i < n; i += count) {
    seed = i / count + 1
    for (k = 0; k < count; ++k) order[k] = k
    for (k = count - 1; k > 0; --k) {
      seed = (seed * 16807) % 2147483647
      j = seed % (k + 1)
      t = order[k]; order[k] = order[j]; order[j] = t
    }
    for (k = 0; k < count && i + k < n; ++k) print order[k]
  }
}' | {
  i=0
  while read -r k; do
    i=$((i + 1))
    name="$(printf 'M%04d.JPG' "$i")"
    ln -f "$photos/${files[$k]}" "$dir/$name" 2>/dev/null || cp "$photos/${files[$k]}" "$dir/$name"
  done
}
