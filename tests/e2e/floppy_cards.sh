#!/usr/bin/env bash
# Floppy mode over a pile of cards, each a file system that the test mounts below a
# PXR_MEDIA_ROOTS folder under a name of its own (as a desktop mounts every card) and unmounts
# between prompts, with A: following the medium mounted last: no card at the first prompt, a
# camera's card (DCIM/100CANON, DCIM/101CANON), a card with its pictures at the root, one with
# none, and a card pulled during its pictures. The labels carry each card's name; the job of
# the run is whole.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"

roots="$E2E_WORK/media"
mkdir -p "$roots/probe"
if ! mount -t tmpfs -o size=1m probe "$roots/probe" 2>/dev/null; then
  echo "SKIP: floppy_cards mounts file systems (mount -t tmpfs), which is not allowed here"
  exit 77
fi
umount "$roots/probe"
rmdir "$roots/probe"

# Every card still mounted is unmounted before the work folder goes.
unmount_cards() {
  local point
  for point in $(awk -v r="$roots/" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo); do
    umount -l "$point" 2>/dev/null || true
  done
}
trap 'unmount_cards; e2e_cleanup' EXIT

# mount_card NAME [PICTURE...]: a fresh file system at $roots/NAME holding copies of the
# pictures of $pics (each given as PATH_ON_CARD=PICTURE, or PICTURE for the card's root).
mount_card() {
  local name="$1" item
  shift
  mkdir -p "$roots/$name"
  mount -t tmpfs -o size=8m "$name" "$roots/$name"
  for item in "$@"; do
    local on_card="${item%%=*}" picture="${item#*=}"
    mkdir -p "$(dirname "$roots/$name/$on_card")"
    cp "$pics/$picture" "$roots/$name/$on_card"
  done
}
# pull_card NAME: the card is unmounted and its folder removed, as the desktop does.
pull_card() {
  umount -l "$roots/$1"
  rmdir "$roots/$1"
}

pics="$E2E_WORK/pics"
mkdir -p "$pics"
(
  cd "$pics"
  image ROSE.GIF rose:
  image LOGO.PNG logo: -resize 20%
  image WIZARD.JPG wizard: -resize 15%
)

dir="$E2E_WORK/start"
make_res "$dir" 0
ps="$E2E_WORK/out.ps"
# A slow printer (about a second for each picture fitted to its frame), so that a card can be
# pulled while its pictures are read.
printer="$(slow_pipe "$ps" 0.05)"

e2e_start "$dir" env PXR_LPT1="$printer" PXR_DRIVES="A=removable" PXR_MEDIA_ROOTS="$roots" \
  PXR_LABELS=dos PXR_THREADS=2 ./PXR /BPN /PSC /DTY /FIT
e2e_wait_for '\[ Page 1 of' 10
# The first card goes in once PXR runs; logging in the drive finds it.
mount_card CARD_0417 ONE.GIF=ROSE.GIF TWO.PNG=LOGO.PNG
e2e_keys l
e2e_wait_for 'Enter a new drive letter' 5
e2e_keys a
e2e_wait_for 'ONE\.GIF' 5

# The card is taken out before F2: the first prompt finds no medium.
pull_card CARD_0417
e2e_keys F2
e2e_wait_for 'drive A and hit' 5
e2e_keys Enter
e2e_wait_for 'That drive is off line or' 5
e2e_wait_for 'no medium is mounted' 5
e2e_wait_for 'PXR_DRIVES maps A:\.' 5
e2e_keys Space
e2e_wait_for 'drive A and hit' 5

# A camera's card: its DCIM folders in name order, each the disk's directory.
mount_card EOS_DIGITAL DCIM/101CANON/IMG_0101.PNG=LOGO.PNG DCIM/100CANON/IMG_0002.GIF=ROSE.GIF \
  DCIM/100CANON/IMG_0001.JPG=WIZARD.JPG
e2e_keys Enter
e2e_wait_for 'Successful print IMG_0101\.PNG . image 3 of 3 on page 1' 20
e2e_wait_for 'drive A and hit' 10

# The next card, mounted under its own name, has its pictures at its root.
pull_card EOS_DIGITAL
mount_card CARD_0417 ONE.GIF=ROSE.GIF TWO.PNG=LOGO.PNG SUB/DEEP.GIF=ROSE.GIF
e2e_keys Enter
e2e_wait_for 'Successful print TWO\.PNG . image 5 of 5 on page 1' 20
e2e_wait_for 'drive A and hit' 10

# One without pictures.
pull_card CARD_0417
mount_card EMPTY
echo "notes" >"$roots/EMPTY/NOTES.TXT"
e2e_keys Enter
e2e_wait_for 'There are no images files' 10
e2e_keys Enter
e2e_wait_for 'drive A and hit' 10

# A card pulled during its pictures: the rest of its files are not tried, the next disk is
# asked for.
pull_card EMPTY
big=()
for i in $(seq -w 1 12); do big+=("P$i.GIF=ROSE.GIF"); done
mount_card BIG_CARD "${big[@]}"
e2e_keys Enter
e2e_wait_for 'Successful print P01\.GIF' 20
pull_card BIG_CARD
e2e_wait_for 'Drive A: disk gone \(the medium is no longer mounted\); [0-9]+ files not printed' 20
e2e_wait_for 'drive A and hit' 10
e2e_keys Escape
e2e_wait_for 'All done' 10
e2e_wait_for 'P12\.GIF not printed: the disk was removed' 5
e2e_keys Space
e2e_wait_for 'F1 to print' 10
OUT="$ps"
leave_pxr

grep -a -q '%%EOF' "$ps" || e2e_fail "the job was not ended"
for expected in 'IMG_0001.JPG EOS_DIGITAL A:\\DCIM\\100CANON' \
  'IMG_0002.GIF EOS_DIGITAL A:\\DCIM\\100CANON' 'IMG_0101.PNG EOS_DIGITAL A:\\DCIM\\101CANON' \
  'ONE.GIF CARD_0417 A:\\' 'TWO.PNG CARD_0417 A:\\'; do
  read -r name volume folder <<<"$expected"
  [ "$(count "($name - " "$ps")" = 1 ] || e2e_fail "$name is not printed once"
  grep -a -A3 -F "($name - " "$ps" | grep -a -q -F "(Vol: $volume - $folder)" ||
    e2e_fail "the label of $name does not name $volume and $folder"
done
[ "$(count 'DEEP.GIF' "$ps")" = 0 ] || e2e_fail "a picture of a sub-directory was printed"
# Pictures read before the card was pulled carry its name like the others.
[ "$(count '(Vol: NONE' "$ps")" = 0 ] || e2e_fail "a picture is labelled without its card's name"
pulled=$(count '(Vol: BIG_CARD - A:\\)' "$ps")
[ "$pulled" -ge 1 ] && [ "$pulled" -lt 12 ] ||
  e2e_fail "$pulled pictures of the pulled card printed (some, not all, were expected)"
total=$((5 + pulled))
pages=$(gs_pages "$ps")
[ "$pages" = $(((total + 15) / 16)) ] || e2e_fail "$pages pages for $total pictures"
echo "floppy_cards: ok ($pulled of 12 pictures of the pulled card printed)"
