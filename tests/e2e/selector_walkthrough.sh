#!/usr/bin/env bash
# The file selector of the real PXR in an 80 x 25 tmux terminal over a real directory: page
# through, tag, rename, delete, open the help box, change directory, shell out and come back,
# then leave with Esc and Y. The screen is read back with capture-pane at every step.
set -euo pipefail
export LC_ALL=C.UTF-8  # substrings below count characters
build="${PXR_BUILD_DIR:?}"
for f in PXR PXR.RES; do
    [ -f "$build/$f" ] || { echo "missing $build/$f"; exit 1; }
done

E2E_TARGET=sel
source "$(dirname "$0")/lib/private_tmux.bash"

# Waits up to 5 s for the screen to no longer show a fixed text.
wait_gone() {
    for _ in $(seq 50); do
        screen_text | grep -qF -- "$1" || return 0
        sleep 0.1
    done
    return 1
}
expect() { wait_for "$1" || fail "$2: screen never showed '$1'"; }
expect_gone() { wait_gone "$1" || fail "$2: screen still shows '$1'"; }
keys() { tmx send-keys -t sel "$@"; sleep 0.2; }
# The label at list slot i (0 to 79) of the page on screen: 13 cells.
slot() { cells $(($1 % 16 + 3)) $((($1 / 16) * 15 + 3)) 13; }
dump() { echo "--- screen ($1) ---"; screen_text; }

# A directory of 85 images, one host name that is not 8.3, a sub-directory with one image.
pics="$work/pics"
mkdir -p "$pics/SUB"
for i in $(seq -w 1 85); do
    echo "image $i" >"$pics/IMG$i.GIF"
done
echo "holiday" >"$pics/holiday picture.gif"
echo "inside" >"$pics/SUB/IN.PCX"
cp "$build/PXR" "$build/PXR.RES" "$pics/"

start_session sel 25 "$pics" \
    "env -u COMSPEC SHELL=/bin/sh TERM=xterm-256color PS1='shell> ' ./PXR"

# Page 1: "..", the alias, then the images in name order, five columns of sixteen.
expect "[ Page 1 of 2 ]" "start"
[ "$(slot 0)" = " ..          " ] || fail "slot 0 is '$(slot 0)'"
[ "$(slot 1)" = " HOLIDA~1.GIF" ] || fail "slot 1 is '$(slot 1)'"
[ "$(slot 2)" = " IMG01.GIF   " ] || fail "slot 2 is '$(slot 2)'"
[ "$(slot 79)" = " IMG78.GIF   " ] || fail "slot 79 is '$(slot 79)'"
[ "$(cells 0 62 14)" = "[ ? for help ]" ] || fail "help hint: '$(cells 0 62 14)'"

# Page through: page 2 holds the rest and the sub-directory, then back.
keys PgDn
expect "[ Page 2 of 2 ]" "PgDn"
[ "$(slot 7)" = " SUB         " ] || fail "page 2 slot 7 is '$(slot 7)'"
keys PgUp
expect "[ Page 1 of 2 ]" "PgUp"

# Tag the alias (T moves down to IMG01.GIF).
keys Down t
expect "≡HOLIDA~1.GIF" "tag"
[ "$(slot 1)" = "≡HOLIDA~1.GIF" ] || fail "tagged slot is '$(slot 1)'"

# Rename IMG01.GIF by typing a long name: the 8.3 rule keeps the extension.
keys r
expect "New name for IMG01.GIF" "rename box"
keys Escape
keys -l "renamedfile.pcx"
keys Enter
expect_gone "New name for" "rename"
[ -f "$pics/RENAMEDF.GIF" ] || fail "RENAMEDF.GIF was not made"
[ ! -e "$pics/IMG01.GIF" ] || fail "IMG01.GIF still exists"
[ "$(slot 2)" = " IMG02.GIF   " ] || fail "after rename slot 2 is '$(slot 2)'"
[ "$(slot 1)" = "≡HOLIDA~1.GIF" ] || fail "the tag on the alias was lost"

# Delete IMG02.GIF, now under the highlight; the highlight steps back onto the alias.
keys d
expect "Y to delete IMG02.GIF" "delete box"
keys y
expect_gone "Y to delete" "delete"
[ ! -e "$pics/IMG02.GIF" ] || fail "IMG02.GIF still exists"
[ "$(slot 2)" = " IMG03.GIF   " ] || fail "after delete slot 2 is '$(slot 2)'"
[ -f "$pics/holiday picture.gif" ] || fail "the long-named file was touched"

# The help box with memory, printer and store; an arrow key closes it and does nothing else.
keys ?
expect "bytes free" "help box"
expect "PgUp for previous page" "help box"
screen_text | grep -qE "(LaserJet|PostScript) printer" || fail "help box names no printer"
screen_text | grep -qE "(Expanded|Extended|Virtual) memory" || fail "help box names no store"
keys Right
expect_gone "bytes free" "help box closed"
[ "$(slot 1)" = "≡HOLIDA~1.GIF" ] || fail "after help slot 1 is '$(slot 1)'"

# Change into SUB (last record of page 2) and back up through "..".
keys PgDn End Enter
expect "IN.PCX" "into SUB"
expect "[ Page 1 of 1 ]" "into SUB"
[ "$(slot 0)" = " ..          " ] || fail "SUB slot 0 is '$(slot 0)'"

# Shell out, make a file, come back: the list is read again.
keys s
expect "Type EXIT to return to Pixorel" "shell"
expect "shell>" "shell prompt"
keys -l "echo made > FROMSH.PCX; exit"  # the shell starts in the folder shown
keys Enter
expect "FROMSH.PCX" "back from the shell"
expect "IN.PCX" "back from the shell"
[ "$(cells 0 4 15)" = "[ Page 1 of 1 ]" ] || fail "after the shell row 0 is '$(row 0)'"

keys Home Enter
expect "[ Page 1 of 2 ]" "back up"

# Leave: Esc asks, another key returns, Esc and Y end the program with status 0.
keys Escape
expect "Hit Y to exit, any" "exit question"
keys n
expect_gone "Hit Y to exit" "exit question declined"
keys Escape
expect "Hit Y to exit, any" "exit question again"
keys y
for _ in $(seq 50); do
    [ -f "$work/status" ] && break
    sleep 0.1
done
if [ -f "$work/status" ]; then
    [ "$(cat "$work/status")" = "0" ] || fail "exit status $(cat "$work/status")"
else
    fail "PXR did not end after Esc, Y"
fi

if [ "$failures" -gt 0 ]; then
    dump "end"
    echo "$failures failure(s)"
    exit 1
fi
echo "selector walkthrough passed"
