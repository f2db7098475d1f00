#!/usr/bin/env bash
# The text screen on a real terminal: runs tools/screen_demo in an 80 x 25 tmux session,
# sends keys and reads the screen back.
set -euo pipefail
export LC_ALL=C.UTF-8  # substrings below count characters
build="${PXR_BUILD_DIR:?}"
demo="$build/tools/screen_demo"
[ -x "$demo" ] || { echo "missing $demo"; exit 1; }

E2E_TARGET=demo
source "$(dirname "$0")/lib/private_tmux.bash"


# start_in ROWS PROGRAM ENV...: PROGRAM in an 80 x ROWS terminal with the environment given.
start_in() {
    local rows="$1" program="$2"
    shift 2
    start_session demo "$rows" "$work" "env $* '$program'"
    tmx set-option -t demo status off >/dev/null
}
start_demo() { start_in 25 "$demo" "$@"; }  # environment assignments for the demo

# ---------------------------------------------------------------- colour terminal
start_demo TERM=tmux-256color LANG=C.UTF-8
expect_screen "Pixorel screen demo"
[ "$(cells 10 26 29)" = "┌───────────────────────────┐" ] || fail "box top edge: '$(row 10)'"
[ "$(row 11)" = "$(printf '%26s│     Wait...               │' '')" ] || fail "box line: '$(row 11)'"
[ "$(cells 12 32 16)" = "████████████████" ] || fail "block row: '$(row 12)'"
[ "$(cells 14 26 29)" = "└───────────────────────────┘" ] || fail "bottom edge: '$(row 14)'"
[ "$(row 22)" = " Reading DEMO.GIF" ] || fail "status row 22: '$(row 22)'"
# The bar is 8 blocks in the normal colour (blue background) over the box's inverse colour.
bar_row="$(tmx capture-pane -p -e -t demo | sed -n 13p)"
case "$bar_row" in
    *"44m████████"*"47m████████"*) ;;
    *) fail "progress bar colours: $(printf '%s' "$bar_row" | cat -v)" ;;
esac

tmx send-keys -t demo F1
expect_screen "Key 0x3B00"
tmx send-keys -t demo Up Down Left Right Home End PPage NPage IC DC F10
expect_screen "Keys: 3B00 4800 5000 4B00 4D00 4700 4F00 4900 5100 5200 5300 4400"
tmx send-keys -t demo Enter BSpace a
expect_screen "000D 0008 0061"
tmx send-keys -t demo Escape
expect_screen "Key 0x001B"

# Ctrl-C is the keyboard break: the handler runs, the program goes on.
tmx send-keys -t demo C-c
expect_screen "Break 1"
tmx send-keys -t demo x
expect_screen "Key 0x0078"

# What was drawn before a pause is on the terminal during the pause.
tmx send-keys -t demo w
expect_screen "Waiting - 3"
expect_screen "Key 0x0077"

# A terminal smaller than 80 x 25 gets one clear line until it is large enough again.
tmx resize-window -t demo -x 60 -y 20
expect_screen "Pixorel needs a terminal of at least 80 x 25 characters"
tmx resize-window -t demo -x 80 -y 25
expect_screen "Reading DEMO.GIF"
[ "$(cells 12 32 16)" = "████████████████" ] || fail "redraw after resize: '$(row 12)'"

tmx send-keys -t demo Escape
sleep 0.2
tmx send-keys -t demo Escape
wait_status || fail "demo did not end after Esc Esc"
[ "$(cat "$work/status" 2>/dev/null)" = "0" ] || fail "exit status $(cat "$work/status" 2>/dev/null)"
expect_screen "screen demo ended"  # standard output, on the terminal given back

# ---------------------------------------------------------------- monochrome, 8-colour TERM
start_demo TERM=screen LANG=C PXR_MONO=1
expect_screen "Pixorel screen demo"
[ "$(cells 12 32 16)" = "████████████████" ] || fail "mono block row: '$(row 12)'"
tmx send-keys -t demo F2
expect_screen "Key 0x3C00"
tmx send-keys -t demo Escape Escape
wait_status || fail "mono demo did not end"

# ---------------------------------------------------------------- 8 colours: dark grey shows
start_demo TERM=xterm LANG=C.UTF-8
expect_screen "Pixorel screen demo"
[ "$(cells 2 1 18)" = "Dark grey on black" ] || fail "dark grey blanked on 8 colours: '$(row 2)'"
tmx send-keys -t demo Escape Escape
wait_status || fail "8-colour demo did not end"

# ---------------------------------------------------------------- terminals that cannot
start_demo TERM=dumb
wait_status || fail "TERM=dumb: the demo did not end"
expect_screen "Pixorel cannot use this terminal (check TERM)"
[ "$(cat "$work/status")" = 1 ] || fail "TERM=dumb: status $(cat "$work/status")"

# An 80 x 24 terminal: PXR says what it needs and that Esc (or Ctrl-C) quits, and they do.
cp "$build/PXR" "$build/PXR.RES" "$work/"
for key in Escape C-c; do
    start_in 24 ./PXR TERM=xterm-256color
    expect_screen "Pixorel needs a terminal of at least 80 x 25 characters."
    expect_screen "This one has 80 x 24."
    expect_screen "Make it larger, or press Esc (or Ctrl-C) to quit."
    tmx send-keys -t demo "$key"
    wait_status || fail "80 x 24: $key did not end PXR"
    [ "$(cat "$work/status" 2>/dev/null)" = 0 ] || fail "80 x 24, $key: status $(cat "$work/status")"
done
# Made large enough, the selector appears and works as usual.
start_in 24 ./PXR TERM=xterm-256color
expect_screen "This one has 80 x 24."
tmx resize-window -t demo -x 80 -y 25
expect_screen "[ Page 1 of 1 ]"
tmx send-keys -t demo Escape
expect_screen "Hit Y to exit"
tmx send-keys -t demo y
wait_status || fail "PXR did not end after Esc Y"

# The installer does not catch stop signals: SIGTERM ends it as before, with the terminal
# given back (normal screen, visible cursor, echo and canonical mode) and PXR untouched.
cp "$build/PXRINSTL" "$work/"
before="$(md5sum < "$work/PXR")"
tmx kill-session -t demo 2>/dev/null || true
rm -f "$work/status" "$work/stty"
tmx new-session -d -s demo -x 80 -y 25 -c "$work" \
    "env TERM=xterm-256color ./PXRINSTL; echo \$? > '$work/status'; stty -a > '$work/stty'; sleep 30"
expect_screen "PXR installer version"
pkill -TERM -x PXRINSTL -P "$(tmx display -p -t demo '#{pane_pid}')"
wait_status || fail "PXRINSTL did not end on SIGTERM"
[ "$(cat "$work/status")" = 143 ] || fail "PXRINSTL on SIGTERM: status $(cat "$work/status")"
sleep 0.2
grep -Eq '(^| )icanon( |;|$)' "$work/stty" && grep -Eq '(^| )echo( |;|$)' "$work/stty" ||
    fail "PXRINSTL left the terminal in raw mode"
[ "$(tmx display -p -t demo '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
    fail "PXRINSTL left the full screen or a hidden cursor"
[ "$(md5sum < "$work/PXR")" = "$before" ] || fail "PXRINSTL changed PXR on SIGTERM"

if [ "$failures" -ne 0 ]; then
    echo "--- last screen"
    screen_text || true
    exit 1
fi
echo "screen terminal: all checks passed"
