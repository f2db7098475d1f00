#!/usr/bin/env bash
# A 100-megapixel interlaced PNG (10,000 x 10,000, made at test time in a few megabytes) is
# read whole before its first line. While it is read, the progress box fills (the bar stands
# part-full for a while, in the selector and in the --print progress line) and Esc stops the
# reading there: "Aborting read in BIG.PNG" with the bar still part-full. The same when a
# read-ahead worker reads it while the file's turn waits.
set -euo pipefail
source "$(dirname "$0")/job_lib.bash"
export LC_ALL=C

dir="$E2E_WORK/held"
mkdir -p "$dir"
cp "$BUILD/PXR" "$BUILD/res/nodelay/PXR.RES" "$dir"/
cd "$dir"
"$BUILD/tools/make_test_picture" png 10000 10000 BIG.PNG interlaced rgb
convert rose: SMALL.GIF

# bar: the blocks of the progress bar (row 12 from column 32), as the screen shows them.
bar() { row 12 | cut -c33-48 | tr -cd '█' | wc -m; }

# seen_part_full: waits until the status row reads BIG.PNG and the bar stands part-full in two
# looks a fifth of a second apart (delivering the lines of a picture already read takes a few
# milliseconds: only its reading keeps the bar part-full that long).
seen_part_full() {
  local last=-1 blocks
  for _ in $(seq 300); do
    blocks=$(bar)
    if row 22 | grep -q 'Reading BIG\.PNG' && [ "$blocks" -ge 1 ] && [ "$blocks" -le 15 ]; then
      [ "$last" -ge 1 ] && return 0
      last=$blocks
    else
      last=-1
    fi
    sleep 0.2
  done
  e2e_fail "the bar never stood part-full while BIG.PNG was read"
}

# escape_while_read THREADS KEYS...: the keys tag the files, then F1; Esc while BIG.PNG is read.
escape_while_read() {
  local threads="$1"
  shift
  OUT="$E2E_WORK/out.ps"
  e2e_start "$dir" env PXR_THREADS="$threads" PXR_LPT1="$OUT" ./PXR /PSC
  e2e_wait_for 'SMALL\.GIF'
  e2e_keys "$@"
  e2e_wait_for '≡BIG\.PNG'
  e2e_keys F1
  seen_part_full
  e2e_keys Escape
  expect_text 'Aborting read in BIG.PNG' 10
  local blocks
  blocks=$(bar)
  [ "$blocks" -le 15 ] || e2e_fail "the reading went on to its end after Esc ($blocks blocks)"
  e2e_wait_for 'All done' 10
  e2e_keys x
  e2e_wait_for 'F1 to print' 10
  leave_pxr
}

escape_while_read 1 Down t  # BIG.PNG alone (the list starts at "..")
escape_while_read 3 a       # and SMALL.GIF: the turn waits for a worker that reads BIG.PNG

# --print on a terminal: the progress line counts the reading.
e2e_start "$dir" ./PXR --print --output=/dev/null /PSC BIG.PNG
e2e_wait_for '^\[1/1\] Reading BIG\.PNG ([1-9]|[1-9][0-9])%' 20
status=$(e2e_wait_exit 60)
[ "$status" = 0 ] || e2e_fail "--print ended with $status"
expect_text 'Successful print BIG.PNG'
echo "ok"
