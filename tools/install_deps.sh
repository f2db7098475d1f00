#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config libgtest-dev libgmock-dev googletest
  libncurses-dev libunistring-dev libpng-dev libjpeg62-turbo-dev libgif-dev libtiff-dev zlib1g-dev libexif-dev
  libjpeg-turbo-progs libimage-exiftool-perl
  libwebp-dev libheif-dev webp libheif-examples
  tmux ghostscript imagemagick graphicsmagick netpbm xfonts-100dpi clang clang-format libclang-rt-14-dev
  binutils time fonts-dejavu-core libpaper-dev psutils poppler-utils strace
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
fi
