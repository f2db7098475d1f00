#!/usr/bin/env bash
# Installs the Debian packages that are missing, with apt-get (as root, or through sudo).
#
#   tools/install_deps.sh run      what building the programs and running the demo need
#   tools/install_deps.sh package  that and what making the Debian package needs
#   tools/install_deps.sh [test]   all that and what the tests, benchmarks and fuzzing need
#
# No package is named for one Debian release: clang's runtime libraries are those of the
# release's own clang.
set -euo pipefail
set_name="${1:-test}"
run_packages=(
  build-essential cmake pkg-config
  libncurses-dev libunistring-dev libpng-dev libjpeg-dev libgif-dev libtiff-dev zlib1g-dev
  libexif-dev libwebp-dev libheif-dev xfonts-100dpi python-matplotlib-data
  webp libheif-examples
)
# CPack's Debian generator finds the libraries the programs link with file and dpkg-shlibdeps.
package_packages=(file dpkg-dev)
test_packages=(
  libgtest-dev libgmock-dev googletest
  libjpeg-turbo-progs libimage-exiftool-perl tmux ghostscript imagemagick graphicsmagick netpbm
  clang clang-format binutils time fonts-dejavu-core libpaper-utils psutils poppler-utils
  strace man-db mandoc
)
case "$set_name" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|package|test]" >&2; exit 2 ;;
esac

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
updated=""
is_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
install_missing() {
  local missing=() p
  for p in "$@"; do
    is_installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "Installing: ${missing[*]}"
  if [ -z "$updated" ]; then
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
    updated=yes
  fi
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
}

install_missing "${packages[@]}"
if [ "$set_name" = test ]; then
  # The sanitizers' and libFuzzer's runtime of the clang that the release installs as clang
  # (clang depends on clang-N).
  version=$(dpkg-query -W -f='${Depends}' clang | sed -n 's/^clang-\([0-9][0-9]*\).*/\1/p')
  [ -n "$version" ] || { echo "install_deps: cannot tell which clang is installed" >&2; exit 1; }
  install_missing "libclang-rt-$version-dev"
fi
