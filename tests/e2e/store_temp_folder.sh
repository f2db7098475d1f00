#!/usr/bin/env bash
# The temporary image file of a picture that does not fit in conventional memory, with TEMP
# unset, run by an ordinary user in a folder that user may not write (a photo CD, a shared
# folder): it goes to the host's temporary folder, and the picture prints.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  echo "store_temp_folder: needs root and setpriv to run as an ordinary user; skipped"
  exit 77
fi
export LC_ALL=C
e2e_short_dir pxt
photos="$E2E_SHORT"  # root's, readable by all, writable by nobody else
cd "$photos"
convert -size 1000x700 gradient:red-blue PHOTO.PNG
cp "$build/PXR" .
cp "$build/res/nodelay/PXR.RES" .
chmod 755 "$photos"
chmod 644 PHOTO.PNG PXR.RES
out="$E2E_WORK/out"  # the user's own folder for the pages and the temporary file
mkdir "$out"
chown nobody:nogroup "$out"
chmod 755 "$E2E_WORK"

# run_as_user TMPDIR_SETTING: prints PHOTO.PNG with TEMP unset; the pages go to $out/out.ps.
run_as_user() {
  rm -f "$out/out.ps"
  e2e_start "$photos" setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env -u TEMP "$@" PXR_CONV_KB=64 PXR_LPT1="$out/out.ps" ./PXR /PSC /VIR /POR /FIT
  e2e_wait_for 'Page 1 of 1'
  e2e_keys a
  e2e_wait_for '≡PHOTO.PNG|.PHOTO.PNG'
  e2e_keys F1
  e2e_wait_file '^%%EOF' "$out/out.ps"
  ! e2e_screen | grep -q 'Memory error' || e2e_fail "the picture failed ($*)"
  e2e_quit "PXR as an ordinary user ($*)"
  [ "$(grep -ac '^%%Page:' "$out/out.ps")" = 1 ] || e2e_fail "no page printed ($*)"
  grep -aq 'PHOTO.PNG - 1000 by 700' "$out/out.ps" || e2e_fail "no label for PHOTO.PNG ($*)"
  ls "$photos" | grep -q 'TEMP' && e2e_fail "a temporary file in the photo folder ($*)"
  return 0
}

run_as_user -u TMPDIR                  # /tmp
run_as_user TMPDIR="$out"              # the user's TMPDIR
[ -z "$(ls "$out" | grep -v '^out.ps$')" ] || e2e_fail "a temporary file was left in TMPDIR"
echo "store_temp_folder: all checks passed"
