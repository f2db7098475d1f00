#!/usr/bin/env bash
# A folder of 20,000 pictures in the real PXR in an 80 x 25 tmux terminal: the whole folder
# is listed (251 pages), the last page holds the last name, tagging all of them and the help
# box work, and the program goes on and leaves normally. Another 70,000 pictures make a
# folder larger than the list holds: the program says how many it shows and keeps running.
set -euo pipefail
export LC_ALL=C.UTF-8
build="${PXR_BUILD_DIR:?}"
for f in PXR PXR.RES; do
    [ -f "$build/$f" ] || { echo "missing $build/$f"; exit 1; }
done

E2E_TARGET=huge
source "$(dirname "$0")/lib/private_tmux.bash"

expect() { wait_for "$1" "${3:-100}" || fail "$2: screen never showed '$1'"; }
keys() { tmx send-keys -t huge "$@"; sleep 0.2; }
slot() { cells $(($1 % 16 + 3)) $((($1 / 16) * 15 + 3)) 13; }
dump() { echo "--- screen ($1) ---"; screen_text; }

# Empty files are enough: the list is read from the folder, no picture is opened.
pics="$work/pics"
mkdir -p "$pics/SUB"
(cd "$pics" && seq -f 'IMG%05g.JPG' 1 20000 | xargs touch)
cp "$build/PXR" "$build/PXR.RES" "$pics/"

start_pxr() {
    start_session huge 25 "$1" "env TERM=xterm-256color ./PXR"
}

# "..", the 20,000 pictures and SUB: 20,002 entries, 251 pages.
start_pxr "$pics"
expect "[ Page 1 of 251 ]" "start" 300
[ "$(slot 1)" = " IMG00001.JPG" ] || fail "slot 1 is '$(slot 1)'"
screen_text | grep -qF "Too many entries" && fail "the whole folder fits: no notice"
tmx send-keys -t huge $(for _ in $(seq 250); do printf 'PgDn '; done)
expect "[ Page 251 of 251 ]" "PgDn to the last page" 300
[ "$(slot 0)" = " IMG20000.JPG" ] || fail "last page slot 0 is '$(slot 0)'"
[ "$(slot 1)" = " SUB         " ] || fail "last page slot 1 is '$(slot 1)'"
keys a
expect "≡IMG20000.JPG" "tag all"
keys ?
expect "bytes free" "help box"
keys Escape
keys Escape
expect "Hit Y to exit, any" "exit question"
keys y
if wait_status 100; then
    [ "$(cat "$work/status")" = "0" ] || fail "exit status $(cat "$work/status")"
else
    fail "PXR did not end after Esc, Y"
fi

# 90,000 pictures: the list holds 65,535 entries, says so, and the program goes on.
(cd "$pics" && seq -f 'PIC%05g.JPG' 1 70000 | xargs touch)
start_pxr "$pics"
expect "Too many entries to list:" "notice" 600
screen_text | grep -qF "65535 of 90002 are shown." || fail "the notice gives no counts"
keys Enter
expect "[ Page 1 of 820 ]" "the part that fits" 100
[ "$(slot 0)" = " ..          " ] || fail "partial list slot 0 is '$(slot 0)'"
keys Escape
expect "Hit Y to exit, any" "exit question in the partial list"
keys y
if wait_status 100; then
    [ "$(cat "$work/status")" = "0" ] || fail "exit status $(cat "$work/status") after the partial list"
else
    fail "PXR did not end after the partial list"
fi

if [ "$failures" -gt 0 ]; then
    dump "end"
    echo "$failures failure(s)"
    exit 1
fi
echo "huge folder passed"
