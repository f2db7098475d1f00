#!/usr/bin/env bash
# The Debian package of the built programs: cpack makes it from this build as `make package`
# does from its own, and tools/check_package.sh lints it, installs it with apt-get, runs the
# installed programs and removes it again. Skipped (status 77) where packages cannot be
# installed: not root, no apt-get, or pixorel already installed on this machine.
set -euo pipefail
build="$PXR_BUILD_DIR"
[ "$(id -u)" = 0 ] || { echo "SKIP: installing a package needs root"; exit 77; }
command -v cpack >/dev/null && command -v dpkg-shlibdeps >/dev/null ||
  { echo "SKIP: cpack or dpkg-shlibdeps is missing"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack could not make the package"; exit 1; }
"$PXR_SOURCE_DIR/tools/check_package.sh" "$work"/pixorel_*.deb
