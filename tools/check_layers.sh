#!/usr/bin/env bash
# Fails when a source folder includes a header from a folder above it. From the bottom:
#   platform/ (the host layer), common/, module_api/ (what the program and its modules
#   share), modules/ (the built-in module code), pxr/ (the catalogue printer), then the
#   installer (instl/) and the resource mover (resbox/).
# Inside pxr/, from the bottom: services/ (configuration, messages, resources and modules,
#   screen driver, status row, program exit), store/ (the line store), selector/ (the file
#   selector and floppy mode, which reach the print job through the callbacks they are
#   given), print/ (the print job), startup/ (the driver, the command line).
# Test support in tests/, and tools/ and bench/, stand outside the layers.
# Usage: check_layers.sh [source dir]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Folder, then the folders its files must not include.
rules=(
  "platform common module_api modules pxr instl resbox"
  "common module_api modules pxr instl resbox"
  "module_api common modules pxr instl resbox"
  "modules pxr instl resbox"
  "pxr instl resbox"
  "instl resbox modules"
  "resbox instl pxr modules module_api"
  "pxr/services pxr/store pxr/selector pxr/print pxr/startup"
  "pxr/store pxr/selector pxr/print pxr/startup"
  "pxr/selector pxr/print pxr/startup"
  "pxr/print pxr/startup"
)

status=0
for rule in "${rules[@]}"; do
  read -r folder forbidden <<<"$rule"
  [ -d "$folder" ] || continue
  pattern=$(tr ' ' '|' <<<"$forbidden")
  while IFS= read -r hit; do
    echo "layering: $hit" >&2
    status=1
  done < <(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]+\"($pattern)/" \
             --include='*.h' --include='*.cpp' "$folder" || true)
done
[ $status -eq 0 ] && echo "layers: no folder includes one above it"
exit $status
