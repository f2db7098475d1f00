#!/usr/bin/env bash
# `make run` (tools/run_demo.sh) keeps what the user saved with PXRINSTL in the demo folder:
# a first run sets the demo up, PXRINSTL there switches the printer to LaserJet, and the next
# run, with a rebuilt PXR, still prints to a LaserJet (its help box says so) while its program
# is the new one. A build folder of its own stands in for build/.
set -euo pipefail
export LC_ALL=C.UTF-8
build="${PXR_BUILD_DIR:?}"
source_dir="${PXR_SOURCE_DIR:?}"
for f in PXR PXRINSTL res/nodelay/PXR.RES generated/config_offset.h; do
    [ -f "$build/$f" ] || { echo "missing $build/$f"; exit 1; }
done

E2E_TARGET=run
source "$(dirname "$0")/lib/private_tmux.bash"

fake="$work/build"
mkdir -p "$fake/res/nodelay"
cp "$build/PXR" "$fake/PXR"
cp "$build/res/nodelay/PXR.RES" "$fake/res/nodelay/"
offset=$(sed -n 's/.*CONFIG_FILE_OFFSET = \([0-9]*\)u;.*/\1/p' "$build/generated/config_offset.h")
printer_type() { od -An -tu1 -j $((offset + 10)) -N 1 "$1" | xargs; }

start() {  # folder, command...
    local cmd
    printf -v cmd '%q ' "${@:2}"
    start_session run 25 "$1" "env TERM=xterm-256color $cmd"
}
wait_exit() { wait_status || fail "the program did not end"; }
demo_run() {  # expected printer line in the help box
    start "$work" "$source_dir/tools/run_demo.sh" "$fake"
    wait_for "[ Page 1 of" 100 || fail "the demo did not start"
    tmx send-keys -t run '?'
    wait_for "$1" || fail "the help box does not name the $1"
    tmx send-keys -t run Escape
    sleep 0.3
    tmx send-keys -t run Escape
    wait_for "Hit Y to exit" || fail "no exit question"
    tmx send-keys -t run y
    wait_exit
    screen_text >"$work/said"
}

demo_run "PostScript printer"
[ "$(printer_type "$fake/demo/PXR")" = 8 ] || fail "the first demo is not the default set-up"

# PXRINSTL in the demo folder: printer type PostScript -> LaserJet, saved with F10.
start "$fake/demo" "$build/PXRINSTL"
wait_for "PXR installer version" || fail "the installer did not start"
tmx send-keys -t run Down Down Enter
wait_for "LASERJET PLUS" || fail "the printer type did not change"
tmx send-keys -t run F10
wait_for "PXR updated." || fail "the installer did not save"
wait_exit
[ "$(printer_type "$fake/demo/PXR")" = 3 ] || fail "the installer's save is not in the demo PXR"

# A rebuilt program (one more byte), then make run again: the settings stay, the program is new.
printf '\0' >>"$fake/PXR"
demo_run "LaserJet printer"
[ "$(printer_type "$fake/demo/PXR")" = 3 ] || fail "make run dropped the saved settings"
[ "$(stat -c %s "$fake/demo/PXR")" = "$(stat -c %s "$fake/PXR")" ] ||
    fail "the demo did not get the rebuilt program"
grep -q "kept the settings saved in" "$work/said" || fail "make run did not say it kept them"
[ -z "$(cd "$fake/demo" && ls -A | grep '^\.PXR')" ] || fail "a copy was left in the demo folder"

if [ "$failures" -gt 0 ]; then
    echo "--- screen ---"
    screen_text
    echo "$failures failure(s)"
    exit 1
fi
echo "demo settings kept"
