# Helpers of the print-job end-to-end tests: a folder with PXR, a PXR.RES assembled with
# RESBOX from the build's pieces, and real image files written by ImageMagick.

source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"

BUILD="${PXR_BUILD_DIR:?}"

# make_res DIR [EJECT_DELAY]: PXR.RES in DIR from the build's pieces; with EJECT_DELAY the
# initialisation module sets that delay.
make_res() {
  local dir="$1" delay="${2:-}" pieces="$E2E_WORK/pieces-$RANDOM"
  mkdir -p "$dir" "$pieces"
  cp "$BUILD"/res/pieces/*.RES "$pieces"/
  if [ -n "$delay" ]; then
    rm -f "$pieces"/*INIT*.RES
    "$BUILD/tools/mkpiece_modules" --eject-delay "$delay" --init-only "$pieces" >/dev/null
  fi
  rm -f "$dir/PXR.RES"
  local piece
  for piece in "$pieces"/*.RES; do
    (cd "$dir" && "$BUILD/RESBOX" PXR.RES /A "/F$piece" >/dev/null)
  done
  cp "$BUILD/PXR" "$dir/"
}

# image NAME SOURCE [CONVERT OPTIONS...]: writes NAME in the current folder from an
# ImageMagick built-in picture.
image() {
  local name="$1" source="$2"
  shift 2
  convert "$source" "$@" "$name"
}

# small_pictures N: the folder $E2E_WORK/pics (in $dir, made the current folder) with PXR, a
# PXR.RES without the eject countdown and N small pictures: A.GIF, B.PNG, C.JPG, then copies of
# A.GIF named P01.GIF, P02.GIF and so on.
small_pictures() {
  dir="$E2E_WORK/pics"
  mkdir -p "$dir"
  cp "$BUILD/PXR" "$BUILD/res/nodelay/PXR.RES" "$dir"/
  cd "$dir"
  image A.GIF rose:
  image B.PNG logo: -resize 20%
  image C.JPG wizard: -resize 20%
  local i
  for i in $(seq -w 1 $(($1 - 3))); do cp A.GIF "P$i.GIF"; done
}

# gs_pages FILE: the number of pages Ghostscript renders, each page as FILE-N.pgm (72 dpi).
gs_pages() {
  local file="$1"
  rm -f "$file"-*.pgm
  gs -q -dSAFER -dNOPAUSE -dBATCH -sDEVICE=pgmraw -r72 -sPAPERSIZE=letter \
    -sOutputFile="$file-%d.pgm" "$file" >"$file.gs.log" 2>&1 || {
    cat "$file.gs.log" >&2
    echo 0
    return
  }
  grep -qi error "$file.gs.log" && { cat "$file.gs.log" >&2; echo 0; return; }
  ls "$file"-*.pgm 2>/dev/null | wc -l
}

# ink PGM X Y W H: mean grey of a region (1 = all white), Y from the top.
ink() {
  convert "$1" -crop "$4x$5+$2+$3" -format '%[fx:mean]' info:
}

# count BYTES FILE: how many times a byte string stands in a file.
count() { { grep -a -o -F -- "$1" "$2" 2>/dev/null || true; } | wc -l; }

# expect_row_text TEXT: the screen holds the text.
expect_text() { e2e_wait_for "$(printf '%s' "$1" | sed 's/[][\.*^$(){}+?|]/\\&/g')" "${2:-}"; }

# row N: screen row N (0 to 24).
row() { e2e_screen | sed -n "$(($1 + 1))p"; }

# start_pxr DIR ARGS...: PXR in DIR with LPT1 going to $OUT.
start_pxr() {
  local dir="$1"
  shift
  e2e_start "$dir" env PXR_LPT1="$OUT" ./PXR "$@"
  e2e_wait_for '\[ Page 1 of' 10
}

# leave_pxr: Esc, Y, and the program ends with status 0.
leave_pxr() { e2e_quit PXR; }

# slow_pipe FILE [DELAY]: a printer destination that takes 4 KB per DELAY seconds into FILE,
# so that each picture's status stays on the screen while it is sent.
slow_pipe() {
  printf '|perl -e %q > %q' \
    "\$|=1; while (read(STDIN, \$b, 4096)) { print \$b; select(undef, undef, undef, ${2:-0.05}) }" "$1"
}

# wait_count BYTES FILE N [SECONDS]: waits until the byte string stands N times in FILE.
wait_count() {
  local limit="${4:-20}" waited=0
  while [ "$(count "$1" "$2")" -lt "$3" ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((limit * 5)) ] || e2e_fail "$2 never held $3 of '$1'"
  done
}

# row_is N TEXT: screen row N holds TEXT from column 1 on (the status texts' place).
row_is() {
  [[ "$(row "$1")" == " $2"* ]] || e2e_fail "row $1 is '$(row "$1")', not '$2'"
}
