# Shared start of the end-to-end tests that keep going after a failed check and count the
# failures: a private tmux server (its socket in the work folder) and the work folder, both
# removed on exit, and the screen of the session TARGET.
#   E2E_TARGET=demo; source "$(dirname "$0")/lib/private_tmux.bash"

work="$(mktemp -d)"
# The server stays up between sessions: a new session started just after the last one was
# killed would otherwise meet a server on its way out ("server exited unexpectedly").
echo "set -s exit-empty off" >"$work/tmux.conf"
tmx() { tmux -S "$work/tmux.socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
    tmx kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen_text() { tmx capture-pane -p -t "${E2E_TARGET:?}" 2>/dev/null; }
row() { screen_text | sed -n "$(($1 + 1))p"; }
# Row, column, width; capture-pane drops trailing blanks, so the row is padded to 80 first.
cells() { local r; r="$(printf '%-80s' "$(row "$1")")"; printf '%s' "${r:$2:$3}"; }

# Waits for the screen to show a fixed text: up to the given tenths of a second (5 s).
wait_for() {
    for _ in $(seq "${2:-50}"); do
        if screen_text | grep -qF -- "$1"; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}
expect_screen() { wait_for "$1" || fail "screen never showed '$1'"; }

# start_session NAME ROWS DIR COMMAND: the shell COMMAND in DIR, in an 80 x ROWS session NAME
# (one of that name is ended first); its exit status is written to $work/status.
start_session() {
    tmx kill-session -t "$1" 2>/dev/null || true
    rm -f "$work/status"
    tmx new-session -d -s "$1" -x 80 -y "$2" -c "$3" "$4; echo \$? > '$work/status'; sleep 30"
}

# Waits for the exit status in $work/status: up to the given tenths of a second (5 s).
wait_status() {
    for _ in $(seq "${1:-50}"); do
        [ -s "$work/status" ] && return 0
        sleep 0.1
    done
    return 1
}
