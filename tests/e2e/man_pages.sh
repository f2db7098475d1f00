#!/usr/bin/env bash
# The manual pages as mandoc and man render them: no warning (the date included), and no
# doubled backslash where the text shows one (DOS paths such as C:\tmp\).
set -euo pipefail
command -v mandoc >/dev/null || { echo "SKIP: mandoc is not installed"; exit 77; }
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for page in pxr pxrinstl resbox; do
  source="${PXR_SOURCE_DIR:?}/docs/man/$page.1"
  lint=$(mandoc -Tlint -W warning "$source" 2>&1 || true)
  [ -z "$lint" ] || fail "mandoc -Tlint on $page.1: $lint"
  text=$(MANWIDTH=80 man -E UTF-8 -l "$source" 2>/dev/null)
  doubled=$(grep -F '\\' <<<"$text" || true)
  [ -z "$doubled" ] || fail "$page.1 shows doubled backslashes: $doubled"
  options="--help --version"
  [ "$page" != pxr ] || options="$options --print --output=DEST"
  for option in $options; do
    grep -q -- "$option" <<<"$text" || fail "$page.1 does not name $option"
  done
done
echo "man_pages: all three pages lint clean"
