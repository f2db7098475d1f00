#!/usr/bin/env bash
# pxrinstl run by an ordinary user against a PXR that root owns (an installed /usr/bin/PXR):
# it says the program may not be changed and why, offers a personal copy in ~/.local/bin,
# makes it with its pxr link, and saves the settings into the copy; the installed PXR stays
# as it was, and the copy runs. A second run offers to change the copy made by the first.
set -euo pipefail
source "$PXR_SOURCE_DIR/tests/e2e/lib/tmux.bash"
build="$PXR_BUILD_DIR"
if [ "$(id -u)" != 0 ] || ! command -v setpriv >/dev/null; then
  echo "installer_personal_copy: needs root and setpriv to run as an ordinary user; skipped"
  exit 77
fi
export LC_ALL=C.UTF-8
chmod 755 "$E2E_WORK"
bin="$E2E_WORK/usr/bin"
mkdir -p "$bin"
cp "$build/PXR" "$build/PXRINSTL" "$bin/"
ln -s PXRINSTL "$bin/pxrinstl"
chmod -R go+rX "$E2E_WORK/usr"
home="$E2E_WORK/home"
mkdir "$home"
chown nobody:nogroup "$home"
installed=$(sha256sum <"$bin/PXR")

as_user() {
  e2e_start "$home" setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env HOME="$home" PATH="$bin:/usr/bin:/bin" "$@"
}

as_user pxrinstl
e2e_wait_for 'may not be changed'
e2e_screen | grep -qF "$bin/PXR may not be changed:" &&
  e2e_screen | grep -qF "you may not write it (Permission denied)." ||
  e2e_fail "pxrinstl does not say why $bin/PXR may not be changed"
e2e_screen | grep -qF "Make a personal copy $home/.local/bin/PXR" || e2e_fail "no personal copy offered"
e2e_keys y
e2e_wait_for 'Pixorel path:'
e2e_keys Down Down Enter  # printer type: PostScript becomes LaserJet
e2e_wait_for 'LASERJET PLUS'
e2e_keys F10
e2e_wait_for 'updated'
e2e_screen | grep -qF "$home/.local/bin/PXR updated." || e2e_fail "the message does not name the copy"
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "pxrinstl did not end with status 0"
copy="$home/.local/bin/PXR"
[ "$(stat -c '%U %a' "$copy")" = "nobody 755" ] || e2e_fail "the copy is $(stat -c '%U %a' "$copy")"
[ "$(readlink "$home/.local/bin/pxr")" = PXR ] || e2e_fail "no pxr link beside the copy"
[ "$(sha256sum <"$bin/PXR")" = "$installed" ] || e2e_fail "the installed PXR changed"
cmp -s "$bin/PXR" "$copy" && e2e_fail "the copy holds no new settings"
summary=$(setpriv --reuid=nobody --regid=nogroup --clear-groups "$home/.local/bin/pxr" '?') ||
  e2e_fail "the personal copy does not run"
grep -q '^Pixorel command line parameter overrides:' <<<"$summary" || e2e_fail "pxr '?': $summary"

# Again: the copy is offered for changing, not made anew; N leaves everything as it is.
saved=$(sha256sum <"$copy")
as_user pxrinstl
e2e_wait_for 'may not be changed'
e2e_screen | grep -qF "Change your personal copy $home/.local/bin/PXR instead?" ||
  e2e_fail "the second run does not offer the copy"
e2e_keys n
e2e_wait_for 'unchanged'
[ "$(e2e_wait_exit)" = 0 ] || e2e_fail "declining did not end with status 0"
[ "$(sha256sum <"$copy")" = "$saved" ] || e2e_fail "declining changed the copy"
echo "installer_personal_copy: all checks passed"
