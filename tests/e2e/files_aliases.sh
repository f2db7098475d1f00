#!/usr/bin/env bash
# Aliases in the real PXR over a real folder: four holiday photos that share a stem are listed
# as HOLIDA~1.PNG to HOLIDA~4.PNG; deleting and renaming through them always reaches the file
# shown (the host files are checked by content after each step), and the last one, tagged,
# is the file F1 prints, its label giving its own pixel size.
set -euo pipefail
export LC_ALL=C.UTF-8  # substrings below count characters
build="${PXR_BUILD_DIR:?}"
for f in PXR res/nodelay/PXR.RES; do
    [ -f "$build/$f" ] || { echo "missing $build/$f"; exit 1; }
done

E2E_TARGET=pics
source "$(dirname "$0")/lib/private_tmux.bash"

expect() { wait_for "$1" || fail "$2: screen never showed '$1'"; }
keys() { tmx send-keys -t pics "$@"; sleep 0.2; }
slot() { cells $(($1 % 16 + 3)) $((($1 / 16) * 15 + 3)) 13; }
# The photos in the folder, as "name=checksum" lines, sorted.
contents() { (cd "$pics" && for f in *.png *.PNG; do [ -e "$f" ] && echo "$f=$(md5sum <"$f" | cut -c1-8)"; done | sort); }
sum_of() { md5sum <"$1" | cut -c1-8; }

pics="$work/pics"
mkdir -p "$pics" "$work/originals"
sizes=(0 101x81 122x92 143x103 164x114)
for n in 1 2 3 4; do
    convert -size "${sizes[$n]}" gradient:white-gray"$((n * 20))" "$work/originals/$n.png"
    cp "$work/originals/$n.png" "$pics/Holiday photo $n.png"
done
cp "$build/PXR" "$build/res/nodelay/PXR.RES" "$pics/"
o() { sum_of "$work/originals/$1.png"; }

start_session pics 25 "$pics" "env TERM=xterm-256color PXR_LABELS=dos PXR_LPT1='$work/out.ps' ./PXR /PSC /POR /DTY"

expect "[ Page 1 of 1 ]" "start"
for i in 1 2 3 4; do
    [ "$(slot "$i")" = " HOLIDA~$i.PNG" ] || fail "slot $i is '$(slot "$i")'"
done

# Delete HOLIDA~1.PNG: photo 1 goes, the highlight steps back onto "..".
keys Down d
expect "Y to delete HOLIDA~1.PNG" "first delete"
keys y
sleep 0.3
[ "$(contents)" = "$(printf '%s\n' "Holiday photo 2.png=$(o 2)" "Holiday photo 3.png=$(o 3)" "Holiday photo 4.png=$(o 4)")" ] ||
    fail "after deleting HOLIDA~1.PNG: $(contents | tr '\n' ' ')"
[ "$(slot 1)" = " HOLIDA~2.PNG" ] || fail "after the delete slot 1 is '$(slot 1)'"

# Rename HOLIDA~2.PNG to TRIP: photo 2 becomes TRIP.png (listed TRIP.PNG), keeping its own
# extension; the list is sorted again.
keys Down r
expect "New name for HOLIDA~2.PNG" "rename"
keys Escape
keys -l TRIP
keys Enter
sleep 0.3
[ "$(contents)" = "$(printf '%s\n' "Holiday photo 3.png=$(o 3)" "Holiday photo 4.png=$(o 4)" "TRIP.png=$(o 2)")" ] ||
    fail "after renaming HOLIDA~2.PNG: $(contents | tr '\n' ' ')"
[ "$(slot 1)" = " HOLIDA~3.PNG" ] || fail "after the rename slot 1 is '$(slot 1)'"
[ "$(slot 3)" = " TRIP.PNG    " ] || fail "after the rename slot 3 is '$(slot 3)'"

# Delete HOLIDA~3.PNG, now under the highlight: photo 3 goes, photo 4 stays.
keys d
expect "Y to delete HOLIDA~3.PNG" "second delete"
keys y
sleep 0.3
[ "$(contents)" = "$(printf '%s\n' "Holiday photo 4.png=$(o 4)" "TRIP.png=$(o 2)")" ] ||
    fail "after deleting HOLIDA~3.PNG: $(contents | tr '\n' ' ')"
[ "$(slot 1)" = " HOLIDA~4.PNG" ] || fail "after the second delete slot 1 is '$(slot 1)'"

# Tagged, HOLIDA~4.PNG is printed by F1: photo 4.
keys Down t
expect "≡HOLIDA~4.PNG" "tag"
keys F1
# The run ends (its page ejected) when the selector is back; then the file stops growing.
last=-1
for _ in $(seq 50); do
    size=$(stat -c %s "$work/out.ps" 2>/dev/null || echo -1)
    [ "$size" -gt 0 ] && [ "$size" = "$last" ] && break
    last=$size
    sleep 0.2
done
keys Escape
expect "Hit Y to exit, any" "exit question"
keys y
for _ in $(seq 50); do
    [ -f "$work/status" ] && break
    sleep 0.1
done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "PXR did not end with status 0"
if [ -s "$work/out.ps" ]; then
    text=$(gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- "$work/out.ps")
    grep -qF "HOLIDA~4.PNG - 164 by 114" <<<"$text" ||
        fail "the label does not give photo 4's size: $(grep -F HOLIDA <<<"$text")"
else
    fail "nothing was printed"
fi

if [ "$failures" -gt 0 ]; then
    echo "--- screen ---"
    screen_text
    echo "$failures failure(s)"
    exit 1
fi
echo "aliases end to end passed"
