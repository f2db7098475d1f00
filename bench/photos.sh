#!/usr/bin/env bash
# The benchmark's photographs: the JPEG wallpapers of four Debian packages, downloaded with
# apt-get download and unpacked with dpkg -x into a cache folder outside the repository, under
# 8.3 names, with progressive copies of some baseline ones (jpegtran -progressive), so that
# the set mixes baseline and progressive files as real collections do. Nothing of it is ever
# committed.
#
#   bench/photos.sh          prints the folder of the set (made on first use)
#
# The cache is PXR_BENCH_CACHE, else $XDG_CACHE_HOME/pixorel-bench, else ~/.cache/pixorel-bench.
# The set folder holds P01.JPG ... (the packages' files, in a fixed order), Q01.JPG ...
# (progressive copies) and SOURCES.txt, which names every file's package, version, licence and
# original path. Messages go to standard error; standard output is the folder alone.
set -euo pipefail

cache="${PXR_BENCH_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pixorel-bench}"
# Package, licence of its wallpapers (from its copyright file).
packages=(
  "lomiri-wallpapers-16.04 CC-BY-SA-3.0"
  "lomiri-wallpapers-20.04 CC-BY-SA-3.0"
  "mate-backgrounds GPL-2+"
  "ukui-wallpapers CC-BY-SA-3.0"
)
progressive_copies=8
set_dir="$cache/photos"

say() { echo "photos: $*" >&2; }

if [ -f "$set_dir/SOURCES.txt" ] && [ -f "$set_dir/.complete" ]; then
  echo "$set_dir"
  exit 0
fi

for tool in apt-get dpkg jpegtran identify; do
  command -v "$tool" >/dev/null || { say "$tool is missing (make deps)"; exit 1; }
done

mkdir -p "$cache/debs" "$cache/unpacked"
for entry in "${packages[@]}"; do
  read -r package _ <<<"$entry"
  if ! ls "$cache/debs/${package}"_*.deb >/dev/null 2>&1; then
    say "downloading $package"
    (cd "$cache/debs" && apt-get download -q "$package" >&2) ||
      { say "apt-get download $package failed (apt-get update first?)"; exit 1; }
  fi
  deb="$(ls "$cache/debs/${package}"_*.deb | tail -n 1)"
  if [ ! -d "$cache/unpacked/$package" ]; then
    dpkg -x "$deb" "$cache/unpacked/$package.part"
    mv "$cache/unpacked/$package.part" "$cache/unpacked/$package"
  fi
done

rm -rf "$set_dir.part"
mkdir -p "$set_dir.part"
sources="$set_dir.part/SOURCES.txt"
{
  echo "Photographs of the benchmark, from Debian packages (downloaded at bench time)."
  echo "Name      Package                      Version           Licence        Original"
} >"$sources"
n=0
baseline=()
for entry in "${packages[@]}"; do
  read -r package licence <<<"$entry"
  deb="$(ls "$cache/debs/${package}"_*.deb | tail -n 1)"
  version="$(dpkg-deb -f "$deb" Version)"
  while IFS= read -r file; do
    n=$((n + 1))
    name="$(printf 'P%02d.JPG' "$n")"
    cp "$file" "$set_dir.part/$name"
    printf '%-9s %-28s %-17s %-14s %s\n' "$name" "$package" "$version" "$licence" \
      "${file#"$cache/unpacked/$package"}" >>"$sources"
    if [ "$(identify -format '%[interlace]' "$file" 2>/dev/null)" = None ]; then
      baseline+=("$name")
    fi
  done < <(find "$cache/unpacked/$package" -type f -iname '*.jpg' | LC_ALL=C sort)
done
# Progressive copies of baseline files spread over the set.
q=0
count=${#baseline[@]}
while [ "$q" -lt "$progressive_copies" ] && [ "$q" -lt "$count" ]; do
  source_name="${baseline[$((q * count / progressive_copies))]}"
  q=$((q + 1))
  name="$(printf 'Q%02d.JPG' "$q")"
  jpegtran -copy all -progressive -outfile "$set_dir.part/$name" "$set_dir.part/$source_name"
  printf '%-9s progressive copy of %s (jpegtran -progressive)\n' "$name" "$source_name" \
    >>"$sources"
done
touch "$set_dir.part/.complete"
rm -rf "$set_dir"
mv "$set_dir.part" "$set_dir"
say "$n photographs and $q progressive copies in $set_dir"
echo "$set_dir"
