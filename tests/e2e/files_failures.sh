#!/usr/bin/env bash
# Failures say why, in the real PXR on a real folder: twenty tagged pictures of which one may
# not be read, one is damaged and one is removed from outside before F1; each is named on the
# status row with the host's reason, and the box that ends the run lists all three. A delete
# of the removed file and a rename onto a name that is taken say why they were refused, and so
# does a shell that cannot be started.
# Run as an unprivileged user (nobody, under the superuser), for whom permissions apply.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

as_user=()
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv is missing: skipped"; exit 77; }
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi

dir="$E2E_WORK/pics"
mkdir -p "$dir"
cp "$BUILD/PXR" "$BUILD/res/nodelay/PXR.RES" "$dir"/
cd "$dir"
image P01.GIF rose:
for i in $(seq -w 2 20); do cp P01.GIF "P$i.GIF"; done
printf 'GIF89a damaged' >P02.GIF
chmod 000 P01.GIF
chmod 755 "$E2E_WORK"
chmod 777 "$dir"
OUT="$dir/out.ps"

e2e_start "$dir" "${as_user[@]}" env PXR_LPT1="$OUT" COMSPEC=/no/such/shell ./PXR /PSC /POR
e2e_wait_for 'Page 1 of 1'
e2e_keys a
e2e_wait_for '≡P20\.GIF'
rm P03.GIF
e2e_keys F1
e2e_wait_for '3 files were not printed:' 60
screen=$(e2e_screen)
for line in 'File error while reading P01.GIF (Permission denied)' \
  'File format error while reading P02.GIF' \
  'File error while reading P03.GIF (No such file or directory)'; do
  grep -qF -- "$line" <<<"$screen" || e2e_fail "the end box does not list '$line'"
done
e2e_keys Space
e2e_wait_for 'F1 to print'

# The list still shows P03.GIF (".." is first, then P01 to P20): delete it.
e2e_keys Down Down Down d
e2e_wait_for 'Y to delete P03\.GIF'
e2e_keys y
e2e_wait_for "Can't delete P03\.GIF"
e2e_wait_for '\(No such file or'
e2e_keys Space
# The list is read again: P03.GIF has gone, the highlight is on ".." again.
e2e_wait_for 'P04\.GIF +P20\.GIF'

e2e_keys Down Down r
e2e_wait_for 'New name for P02\.GIF'
e2e_keys Escape
e2e_keys -l P04
e2e_keys Enter
e2e_wait_for "Can't rename P02\.GIF"
e2e_wait_for '\(a file of that name'
e2e_keys Space
[ -f P02.GIF ] && [ -f P04.GIF ] || e2e_fail "the refused rename changed the files"

e2e_keys s
e2e_wait_for '^Error loading COMMAND\.COM - hit any key'
e2e_wait_for '^/.* \(No such file or directory\)'
e2e_screen | grep -qxF -- "/no/such/shell (No such file or directory)" ||
  e2e_fail "the shell's failure does not name the program and why"
e2e_keys Space
e2e_wait_for 'F1 to print'

e2e_quit
echo "failures end to end passed"
