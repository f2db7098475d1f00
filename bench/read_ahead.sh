#!/usr/bin/env bash
# Read-ahead benchmark: the photo set printed as one catalogue by PXR with one thread
# (PXR_THREADS=1), by PXR with its read-ahead on every processor (PXR_THREADS unset), and by
# gm montage with all its threads, as PostScript. The commands alternate run by run; the
# table shows the median wall time, the CPU time (user + system) and CPU per picture, and the
# peak memory of each, with PXR's wall time against gm's and its CPU per picture against the
# one-thread run.
#
#   bench/read_ahead.sh [BUILD] [PHOTOS]    BENCH_RUNS (default 3) runs of each command
#
# PHOTOS is a folder of JPEG photographs: by default the benchmark's photo set
# (bench/photos.sh), else PXR_BENCH_PHOTOS. PXR's wall time runs from the F1 key to the moment
# its pages are complete and the selector is back; CPU time and peak memory are those of the
# whole PXR process (/usr/bin/time).
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
photos="${2:-${PXR_BENCH_PHOTOS:-}}"
if [ -z "$photos" ] && [ -x "$source_dir/bench/photos.sh" ]; then
  photos="$("$source_dir/bench/photos.sh")"
fi
[ -n "$photos" ] && [ -d "$photos" ] ||
  { echo "read_ahead: no photo folder (give one, or set PXR_BENCH_PHOTOS)" >&2; exit 1; }
runs="${BENCH_RUNS:-3}"
work="$(mktemp -d "${TMPDIR:-/tmp}/pxr-read-ahead-XXXXXX")"
session="pxr-read-ahead-$$"
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for tool in tmux gm /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "read_ahead: $tool is missing (make deps)" >&2; exit 1; }
done
res="$build/res/nodelay/PXR.RES"
[ -f "$res" ] || { echo "read_ahead: $res is missing (build first)" >&2; exit 1; }

pxr_dir="$work/pxr"
mkdir -p "$pxr_dir"
cp "$build/PXR" "$res" "$pxr_dir/"
files=()
while IFS= read -r f; do
  cp "$photos/$f" "$pxr_dir/$f"
  files+=("$f")
done < <(cd "$photos" && ls | grep -iE '^[A-Z0-9_]{1,8}\.(JPG|JPE)$' | LC_ALL=C sort)
count=${#files[@]}
[ "$count" -gt 0 ] || { echo "read_ahead: no JPEG with an 8.3 name in $photos" >&2; exit 1; }
pixels=$(cd "$pxr_dir" && identify -format '%w %h\n' "${files[@]}" 2>/dev/null |
  awk '{s += $1 * $2} END {printf "%.0f", s / 1e6}')
echo "Photographs: $count from $photos, $pixels megapixels; $(nproc) processors"

screen() { tmux capture-pane -p -t "$session" 2>/dev/null; }
status_rows() { screen | sed -n '1p;22,25p'; }
now_ms() { date +%s%3N; }
wait_for() {  # wait_for REGEX SECONDS
  local limit=$(($2 * 50)) i=0
  until screen | grep -Eq -- "$1"; do
    sleep 0.02
    i=$((i + 1))
    [ "$i" -lt "$limit" ] || { echo "read_ahead: PXR never showed /$1/" >&2; screen >&2; return 1; }
  done
}

# run_pxr THREADS OUT TIMEFILE: one catalogue of every photograph; prints the wall time in ms.
run_pxr() {
  local threads="$1" out="$2" timefile="$3" setting=""
  [ "$threads" = all ] || setting="PXR_THREADS=$threads"
  rm -f "$out" "$work/pxr.status"
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$pxr_dir" \
    "env TERM=xterm-256color $setting PXR_LPT1='$out' /usr/bin/time -f '%e %U %S %M' -o '$timefile' ./PXR /PSC; echo \$? > '$work/pxr.status'"
  wait_for 'Page 1 of' 20
  tmux send-keys -t "$session" a
  wait_for '≡' 10
  local idle start size last=-1 i=0 end
  idle="$(status_rows)"
  start=$(now_ms)
  tmux send-keys -t "$session" F1
  while :; do
    sleep 0.02
    size=$(stat -c %s "$out" 2>/dev/null || echo 0)
    if [ "$size" -gt 0 ] && [ "$size" = "$last" ] && [ "$(status_rows)" = "$idle" ]; then
      break
    fi
    last=$size
    i=$((i + 1))
    [ "$i" -lt 30000 ] || { echo "read_ahead: PXR did not finish" >&2; screen >&2; return 1; }
  done
  end=$(now_ms)
  tmux send-keys -t "$session" Escape
  sleep 0.1
  tmux send-keys -t "$session" y
  i=0
  until [ -f "$work/pxr.status" ]; do
    sleep 0.05
    i=$((i + 1))
    [ "$i" -lt 200 ] || { echo "read_ahead: PXR did not end" >&2; return 1; }
  done
  tmux kill-session -t "$session" 2>/dev/null || true
  echo $((end - start))
}

run_gm() {  # run_gm OUT TIMEFILE: prints the wall time in ms
  local start end
  start=$(now_ms)
  (cd "$pxr_dir" && /usr/bin/time -f '%e %U %S %M' -o "$2" gm montage -font "$font" -label '%f' "${files[@]}" \
    -colorspace GRAY -type Grayscale -tile 4x4 -geometry 576x720+12+12 -density 300 "$1" \
    >/dev/null 2>"$work/gm.err") || { echo "read_ahead: gm failed:" >&2; tail -n 3 "$work/gm.err" >&2; }
  end=$(now_ms)
  echo $((end - start))
}

# The label font of bench/run.sh (GraphicsMagick's own font table names files Debian lacks).
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$font" ] || font=$(fc-match -f '%{file}' sans 2>/dev/null || true)

declare -A walls cpus peaks
record() {  # record NAME WALL_MS TIMEFILE
  local u s m
  read -r _ u s m < <(tail -n 1 "$3")
  walls[$1]+="$2 "
  cpus[$1]+="$(awk -v u="$u" -v s="$s" 'BEGIN {print u + s}') "
  peaks[$1]+="$m "
}
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

one="PXR, PXR_THREADS=1"
all="PXR, read-ahead on $(nproc)"
gm="gm montage"
for r in $(seq 1 "$runs"); do
  record "$one" "$(run_pxr 1 "$work/one.ps" "$work/t.one")" "$work/t.one"
  record "$all" "$(run_pxr all "$work/all.ps" "$work/t.all")" "$work/t.all"
  record "$gm" "$(run_gm "$work/gm.ps" "$work/t.gm")" "$work/t.gm"
  same=different
  cmp -s "$work/one.ps" "$work/all.ps" && same=identical
  echo "  run $r: PXR's pages with one thread and with read-ahead are $same ($(stat -c %s "$work/all.ps") bytes)"
done

echo
echo "Read-ahead, PostScript catalogue of $count photographs (median of $runs runs)"
printf '  %-28s %9s %9s %14s %9s\n' tool "wall s" "CPU s" "CPU/picture ms" "peak MB"
for t in "$one" "$all" "$gm"; do
  awk -v t="$t" -v w="$(echo "${walls[$t]}" | median)" -v c="$(echo "${cpus[$t]}" | median)" \
      -v m="$(echo "${peaks[$t]}" | median)" -v n="$count" 'BEGIN {
    printf "  %-28s %9.2f %9.2f %14.1f %9.1f\n", t, w / 1000, c, c * 1000 / n, m / 1024 }'
done
awk -v a="$(echo "${walls[$all]}" | median)" -v g="$(echo "${walls[$gm]}" | median)" \
    -v o="$(echo "${walls[$one]}" | median)" -v ca="$(echo "${cpus[$all]}" | median)" \
    -v co="$(echo "${cpus[$one]}" | median)" 'BEGIN {
  printf "  read-ahead wall / gm wall: %.2f (goal: at most 0.50); speed-up over one thread: %.1f x\n", a / g, o / a
  printf "  CPU per picture, read-ahead / one thread: %.2f (goal: within 1.10)\n", ca / co }'
