#!/usr/bin/env bash
# check_layers.sh on small planted trees: each include that climbs (between top-level folders
# and between pxr/'s folders) fails with the file named; includes that go down pass.
# Usage: check_layers_test.sh [source dir]
set -euo pipefail
source_dir="${1:-$(dirname "$0")/..}"
check="$source_dir/tools/check_layers.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# plant TREE FILE HEADER: FILE in TREE includes HEADER.
plant() {
  mkdir -p "$(dirname "$1/$2")"
  printf '#include "%s"\n' "$3" >>"$1/$2"
}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Includes that go down or stay in their folder pass.
down="$work/down"
plant "$down" pxr/startup/driver.cpp pxr/print/print_job.h
plant "$down" pxr/startup/driver.cpp pxr/selector/file_selector.h
plant "$down" pxr/print/print_job.cpp pxr/selector/floppy_mode.h
plant "$down" pxr/print/acquire.cpp pxr/store/line_store.h
plant "$down" pxr/selector/file_list.cpp pxr/store/line_store.h
plant "$down" pxr/store/line_store.cpp pxr/services/config.h
plant "$down" pxr/services/resources.cpp pxr/services/config.h
plant "$down" pxr/services/config.h common/config_block.h
plant "$down" instl/program_file.h common/config_block.h
plant "$down" modules/decode_png.cpp module_api/module_interface.h
out=$(bash "$check" "$down" 2>&1) || fail "includes that go down were refused: $out"

# Each climbing include alone fails and names its file and header.
while read -r file header; do
  tree="$work/up-$RANDOM"
  plant "$tree" pxr/startup/driver.cpp pxr/print/print_job.h
  plant "$tree" "$file" "$header"
  if out=$(bash "$check" "$tree" 2>&1); then
    fail "$file including $header passed"
  elif ! grep -q "layering: $file:.*$header" <<<"$out"; then
    fail "$file including $header: the report does not name it: $out"
  fi
done <<'PLANTED'
pxr/services/status_row.cpp pxr/store/line_store.h
pxr/services/resources.h pxr/print/format_module.h
pxr/services/config.cpp pxr/startup/driver.h
pxr/store/line_store.cpp pxr/selector/file_entry.h
pxr/store/virtual_backend.cpp pxr/print/page_layout.h
pxr/selector/floppy_mode.cpp pxr/print/print_job.h
pxr/selector/file_selector.cpp pxr/startup/driver.h
pxr/print/print_job.cpp pxr/startup/driver.h
modules/decode_png.cpp pxr/services/config.h
common/console.cpp pxr/services/config.h
PLANTED

[ "$failures" -eq 0 ] && echo "layers test: planted climbing includes fail, the others pass"
exit $((failures != 0))
