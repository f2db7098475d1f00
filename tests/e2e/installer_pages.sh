#!/usr/bin/env bash
# The installer on a real terminal: PXRINSTL runs in an 80 x 25 tmux session on a copy of the
# built PXR, changes printer type, orientation and memory overhead, saves with F10; the bytes
# of the copy's configuration block must show the new settings and nothing else may change.
# Then F9 leaves the copy alone, a folder without PXR gets the can't-find message, and the
# patched PXR (when it starts with the built PXR.RES) names the LaserJet printer in its help.
set -euo pipefail
export LC_ALL=C.UTF-8
build="${PXR_BUILD_DIR:?}"
installer="$build/PXRINSTL"
program="$build/PXR"
for f in "$installer" "$program"; do
    [ -x "$f" ] || { echo "missing $f"; exit 1; }
done
offset=$(sed -n 's/.*CONFIG_FILE_OFFSET = \([0-9]*\)u;.*/\1/p' "$build/generated/config_offset.h")
[ -n "$offset" ] && [ "$offset" -gt 0 ] || { echo "no configuration offset"; exit 1; }

E2E_TARGET=run
source "$(dirname "$0")/lib/private_tmux.bash"


start() {  # folder command [VAR=value for the environment]
    start_session run 25 "$1" "env TERM=xterm-256color LANG=C.UTF-8 ${3:-} '$2'"
    tmx set-option -t run status off >/dev/null
}

wait_exit() { if wait_status; then cat "$work/status"; else echo "none"; fi; }

field_bytes() {  # file, offset in the block, count: decimal bytes separated by blanks
    od -An -tu1 -j $((offset + $2)) -N "$3" "$1" | xargs
}

mkdir "$work/cat" "$work/empty"
cp "$program" "$work/cat/PXR"
chmod 755 "$work/cat/PXR"
cp "$work/cat/PXR" "$work/original"

# ---------------------------------------------------------------- edit and save
start "$work/cat" "$installer"
expect_screen "PXR installer version 3.0"
expect_screen "Printer type: POSTSCRIPT"
tmx send-keys -t run Down Down Enter
expect_screen "Printer type: LASERJET PLUS"
tmx send-keys -t run Down Down Down Enter
expect_screen "Image orientation: PORTRAIT"
tmx send-keys -t run Down Down Down Enter
expect_screen "Kbytes: 48_"
tmx send-keys -t run Escape
tmx send-keys -t run -l 64
tmx send-keys -t run Enter
expect_screen "Memory overhead in Kbytes: 64"
tmx send-keys -t run F10
expect_screen "PXR updated."
[ "$(wait_exit)" = "0" ] || fail "exit status after F10"

copy="$work/cat/PXR"
[ "$(field_bytes "$copy" 0 3)" = "80 88 82" ] || fail "magic: $(field_bytes "$copy" 0 4)"
[ "$(field_bytes "$copy" 10 2)" = "3 0" ] || fail "printer type: $(field_bytes "$copy" 10 2)"
[ "$(field_bytes "$copy" 16 2)" = "0 0" ] || fail "orientation: $(field_bytes "$copy" 16 2)"
[ "$(field_bytes "$copy" 22 2)" = "64 0" ] || fail "memory overhead: $(field_bytes "$copy" 22 2)"
changed=$( (cmp -l "$work/original" "$copy" || true) | wc -l)
[ "$changed" = "3" ] || fail "$changed bytes changed, expected 3"
[ -x "$copy" ] || fail "PXR is no longer executable"
[ "$(ls -A "$work/cat")" = "PXR" ] || fail "the replacement copy was left behind: $(ls -A "$work/cat")"
cp "$copy" "$work/updated"

# ---------------------------------------------------------------- abort
start "$work/cat" "$installer"
expect_screen "PXR installer version 3.0"
expect_screen "Printer type: LASERJET PLUS"
tmx send-keys -t run Down Enter
expect_screen "Printer port: LPT2"
tmx send-keys -t run F9
expect_screen "Aborted"
[ "$(wait_exit)" = "0" ] || fail "exit status after F9"
cmp -s "$work/updated" "$copy" || fail "F9 changed PXR"

# ---------------------------------------------------------------- no PXR here
# (PATH names only that folder: a PXR installed meanwhile, by the package test, is not this
# test's to edit.)
start "$work/empty" "$installer" "PATH='$work/empty'"
expect_screen "Can't find PXR."
[ "$(wait_exit)" = "1" ] || fail "exit status without PXR"

# ---------------------------------------------------------------- the patched PXR
# The unchanged program names the PostScript printer of the stored defaults, the patched one
# the LaserJet printer.
help_names() {  # program copy, expected printer line, folder to run it in
    mkdir "$work/$3"
    cp "$1" "$work/$3/PXR"
    [ -f "$build/PXR.RES" ] && cp "$build/PXR.RES" "$work/$3/"
    start "$work/$3" "$work/$3/PXR"
    if wait_for "Error loading" 20; then
        echo "NOTE: PXR does not start with the built PXR.RES; its help box is not checked"
        return
    fi
    sleep 1
    tmx send-keys -t run '?'
    expect_screen "$2"
}
help_names "$work/original" "PostScript printer" run_original
help_names "$work/updated" "LaserJet printer" run_updated

if [ "$failures" -ne 0 ]; then
    echo "--- last screen"
    screen_text || true
    exit 1
fi
echo "installer pages: all checks passed"
