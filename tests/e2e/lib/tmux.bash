# Shared helpers for end-to-end tests that drive a program in a real terminal under tmux.
# A test sources this file, calls e2e_start with a command, then e2e_keys / e2e_wait_for /
# e2e_screen, and the trap removes the session and the work folder whatever happens. The last
# helpers read what a program printed.

E2E_SESSION="pxr-e2e-$$-$RANDOM"
E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/pxr-e2e-XXXXXX")"
E2E_TIMEOUT="${E2E_TIMEOUT:-20}"
E2E_SHORT=""

# Every test talks to a tmux server of its own, which stays up between its sessions: on a
# server shared by the tests that run at once, or one that ends with its last session, a new
# session started just after another was killed could meet a server on its way out ("server
# exited unexpectedly"). Every `tmux` of a test that sources this file is this one; its
# socket is in the work folder and goes with it.
echo "set -s exit-empty off" >"$E2E_WORK/tmux.conf"
tmux() { command tmux -S "$E2E_WORK/tmux.socket" -f "$E2E_WORK/tmux.conf" "$@"; }

e2e_cleanup() {
  tmux kill-server 2>/dev/null || true
  [ -n "${E2E_KEEP:-}" ] || rm -rf "$E2E_WORK" ${E2E_SHORT:+"$E2E_SHORT"}
}
trap e2e_cleanup EXIT

# e2e_short_dir PREFIX: a folder with a short host path (/tmp/PREFIX and five letters), so
# that its DOS form is a plain 8.3 path and fits the programs' path fields; its path is put in
# E2E_SHORT and it is removed at exit with the work folder.
e2e_short_dir() { E2E_SHORT="$(mktemp -d "/tmp/${1}XXXXX")"; }

e2e_fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  e2e_screen >&2 || true
  exit 1
}

# e2e_start DIR COMMAND...: runs COMMAND in DIR in an 80 x 25 terminal; its exit status is
# written to $E2E_WORK/status when it ends. Pages are printed on Letter, the paper of the
# grids the tests check, unless the command sets PXR_PAPER itself (or unsets it: env -u).
e2e_start() {
  local dir="$1"
  shift
  local cmd
  printf -v cmd '%q ' "$@"
  tmux kill-session -t "$E2E_SESSION" 2>/dev/null || true
  rm -f "$E2E_WORK/status"
  tmux new-session -d -s "$E2E_SESSION" -x 80 -y 25 -c "$dir" \
    "env TERM=xterm-256color PXR_PAPER=letter $cmd; echo \$? > '$E2E_WORK/status'; sleep 30"
}

e2e_screen() { tmux capture-pane -p -t "$E2E_SESSION"; }

# e2e_keys KEY...: tmux key names (F1, Up, Escape, Enter) or literal text with -l.
e2e_keys() { tmux send-keys -t "$E2E_SESSION" "$@"; }

# e2e_wait_for REGEX [SECONDS]: waits until the screen matches.
e2e_wait_for() {
  local pattern="$1" limit="${2:-$E2E_TIMEOUT}" waited=0
  while ! e2e_screen | grep -Eq -- "$pattern"; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((limit * 5)) ] || e2e_fail "screen never showed /$pattern/"
  done
}

# e2e_wait_file REGEX FILE [SECONDS]: waits until a line of FILE matches REGEX (grep -E).
e2e_wait_file() {
  local pattern="$1" file="$2" limit="${3:-$E2E_TIMEOUT}" waited=0
  while ! grep -aEq -- "$pattern" "$file" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((limit * 5)) ] || e2e_fail "$file never held /$pattern/"
  done
}

# e2e_wait_exit [SECONDS]: waits for the program to end and prints its exit status (once the
# shell has written it: the file exists a moment before it holds the number).
e2e_wait_exit() {
  local limit="${1:-$E2E_TIMEOUT}" waited=0
  while [ ! -s "$E2E_WORK/status" ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((limit * 5)) ] || e2e_fail "program did not end"
  done
  cat "$E2E_WORK/status"
}

# e2e_page_text FILE: the text of a PostScript job's pages, as Ghostscript finds it (txtwrite).
e2e_page_text() { gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- "$1"; }

# e2e_render_pages PS DIR: a PostScript job's pages on Letter at 72 dpi (a dot a point), as
# DIR/page1.pgm, DIR/page2.pgm, ...
e2e_render_pages() {
  gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r72 -dDEVICEWIDTHPOINTS=612 \
    -dDEVICEHEIGHTPOINTS=792 -dFIXEDMEDIA -sOutputFile="$2/page%d.pgm" "$1"
}

# e2e_mean PGM X Y W H: the mean grey (0 black to 255 white) of a region of a rendered page.
e2e_mean() { pamcut -left "$2" -top "$3" -width "$4" -height "$5" "$1" | pamsumm -mean -brief; }

# e2e_quit [WHAT]: leaves the program with Esc and Y; fails unless it ends with status 0.
e2e_quit() {
  e2e_keys Escape
  e2e_wait_for 'Hit Y to exit'
  e2e_keys y
  local status
  status=$(e2e_wait_exit)
  [ "$status" = 0 ] || e2e_fail "${1:-PXR} ended with status $status"
}
