#!/usr/bin/env bash
# Checks a pixorel .deb as a user meets it: lintian finds no error in it; apt-get installs it;
# the installed programs run from another folder (pxr '?', resbox on the installed PXR.RES,
# the manual pages); apt-get removes it and nothing of it is left.
#
#   tools/check_package.sh PACKAGE.deb        (as root; CI runs it through make test)
#
# Exit status 0 when every check passed, 1 when one failed, 77 when the check cannot run
# here: not root, no apt-get, or pixorel already installed on this machine (it is left alone).
# Runs of several test suites at once take turns on a lock; the package is removed whatever
# happens.
set -euo pipefail
deb="$(realpath "${1:?usage: check_package.sh PACKAGE.deb}")"
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }
apt() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 -q -y "$@"; }

[ "$(id -u)" = 0 ] || skip "installing a package needs root"
command -v apt-get >/dev/null && command -v dpkg-deb >/dev/null || skip "no apt-get here"

if command -v lintian >/dev/null; then
  report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  [ -z "$report" ] || printf 'lintian:\n%s\n' "$report"
  grep -q '^E: ' <<<"$report" && fail "lintian reports errors"
else
  echo "lintian is not installed: package not linted"
fi

# Every file the package holds, to look for leftovers after the removal.
files=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's/^\.//' -e '/\/$/d')

exec 9>/var/lock/pixorel-package-check.lock
flock 9
if dpkg-query -W -f='${Status}' pixorel 2>/dev/null | grep -q 'installed'; then
  skip "pixorel is installed on this machine; the check leaves it alone"
fi
for f in $files; do
  [ ! -e "$f" ] && [ ! -L "$f" ] || skip "$f exists and belongs to no pixorel package"
done

installed=""
work=$(mktemp -d)
finish() {
  [ -z "$installed" ] || apt purge pixorel >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap finish EXIT
chmod 755 "$work"  # apt's download user reads the package from here
cp "$deb" "$work/"
apt install --no-install-recommends "$work/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "apt-get install failed"; }
installed=yes

cd "$work"
summary=$(pxr '?') || fail "pxr '?' ended with an error"
grep -q '^Pixorel command line parameter overrides:' <<<"$summary" || fail "pxr '?' printed: $summary"
grep -aqF 'C:\USR\SHARE\PIXOREL\' /usr/bin/PXR || fail "the installed PXR stores no data folder"
resbox C:/usr/share/pixorel/PXR.RES /L | grep -q 'type:IFMT' || fail "resbox cannot list PXR.RES"
for page in pxr pxrinstl resbox PXR; do
  man -w "$page" >/dev/null 2>&1 || fail "man $page finds no page"
done
[ -s /usr/share/doc/pixorel/copyright ] || fail "no copyright file"
[ -s /usr/share/doc/pixorel/README.Debian ] || fail "no README.Debian"

apt remove pixorel >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt-get remove failed"; }
installed=""
status=$(dpkg-query -W -f='${Status}' pixorel 2>/dev/null || true)
case "$status" in "" | *not-installed) ;; *) fail "after the removal dpkg says: $status" ;; esac
for f in $files; do
  [ ! -e "$f" ] && [ ! -L "$f" ] || fail "$f is left after the removal"
done
for dir in /usr/share/pixorel /usr/share/doc/pixorel; do
  [ ! -e "$dir" ] || fail "$dir is left after the removal"
done
echo "check_package: $(basename "$deb") installs, runs and goes cleanly"
