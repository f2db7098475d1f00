#!/usr/bin/env bash
# Every picture the repository ships says where it comes from: each tracked image file must
# be named, in backquotes and by its path from that folder, in a SOURCES.md of its own folder
# or of a folder above it. Image files are known by their extension or by their content.
#
#   tools/check_sources.sh [REPOSITORY]        exit status 1 and the unlisted files, if any
set -euo pipefail
repo="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
cd "$repo"

image_extensions='gif|pcx|bmp|dib|tif|tiff|png|jpg|jpeg|jpe|tga|pbm|pgm|ppm|pnm|pam|webp|heic|heif|avif|ico|xpm|xbm|svg|pcf|bdf'

tracked() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z
  else
    find . -path ./.git -prune -o -type f -printf '%P\0'
  fi
}

is_image() {
  local path="$1"
  grep -qiE "\.($image_extensions)$" <<<"$path" && return 0
  [ -s "$path" ] || return 1
  case "$(file -b --mime-type -- "$path" 2>/dev/null)" in
    image/*) return 0 ;;
  esac
  return 1
}

# True when a SOURCES.md of the file's folder or one above names it by its path from there.
listed() {
  local path="$1" dir rel
  dir=$(dirname "$path")
  rel=$(basename "$path")
  while :; do
    if [ -f "$dir/SOURCES.md" ] && grep -qF -- "\`$rel\`" "$dir/SOURCES.md"; then
      return 0
    fi
    [ "$dir" != "." ] || return 1
    rel="$(basename "$dir")/$rel"
    dir=$(dirname "$dir")
  done
}

unlisted=0
checked=0
while IFS= read -r -d '' path; do
  is_image "$path" || continue
  checked=$((checked + 1))
  if ! listed "$path"; then
    echo "not in a SOURCES.md: $path"
    unlisted=$((unlisted + 1))
  fi
done < <(tracked)

if [ "$unlisted" -gt 0 ]; then
  echo "check_sources: $unlisted of $checked image files have no origin listed" >&2
  exit 1
fi
echo "check_sources: all $checked image files are listed"
