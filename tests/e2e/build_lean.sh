#!/usr/bin/env bash
# A build without tests, as `make package` and `make run` make one: it configures without
# GoogleTest and its targets are the programs, PXR.RES and what installing needs, no test,
# benchmark or developers' tool.
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
cmake -S "${PXR_SOURCE_DIR:?}" -B "$work" -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "a build without tests needs GoogleTest"; }
targets=$(cmake --build "$work" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' | grep -v '/')
for needed in PXR PXRINSTL RESBOX pxr_res pxr_man pxr_doc stamp_program_path mkpiece_font; do
  grep -qx "$needed" <<<"$targets" || fail "no target $needed without tests"
done
extra=$(grep -E '^test_|_bench$|^(pxr_testing|draw_demo|screen_demo|decode_floor|page_pictures)$' \
  <<<"$targets" || true)
[ -z "$extra" ] || fail "a build without tests still has: $extra"
[ ! -e "$work/CTestTestfile.cmake" ] || fail "a build without tests registers tests"
echo "build_lean: a build without tests has only the programs and what they install"
