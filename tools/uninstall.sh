#!/usr/bin/env bash
# Removes what an install put in place: every file and link that its manifest lists, then the
# programs' own folders (share/pixorel, share/doc/pixorel) when they are left empty. Folders
# that others share (bin, share/man/man1) stay.
#
#   tools/uninstall.sh BUILD/install_manifest.txt
set -euo pipefail
manifest="${1:?usage: uninstall.sh BUILD/install_manifest.txt}"
if [ ! -f "$manifest" ]; then
  echo "uninstall: no $manifest: nothing was installed from this build" >&2
  exit 1
fi
removed=0
folders=()
while IFS= read -r path || [ -n "$path" ]; do
  [ -n "$path" ] || continue
  if [ -e "$path" ] || [ -L "$path" ]; then
    rm -f -- "$path"
    removed=$((removed + 1))
  fi
  case "$path" in
    */share/pixorel/* | */share/doc/pixorel/*) folders+=("$(dirname -- "$path")") ;;
  esac
done <"$manifest"
for folder in "${folders[@]}"; do
  rmdir -- "$folder" 2>/dev/null || true
done
echo "uninstall: removed $removed files and links listed in $manifest"
