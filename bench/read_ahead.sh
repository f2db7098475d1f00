#!/usr/bin/env bash
# Read-ahead benchmark: what the read-ahead gives a user on 2 cores and on every core of this
# machine, and the memory it holds, on real photographs (bench/photos.sh) in a mixed order
# (bench/mixed_folder.sh: the set repeated, each round in an order of its own). PXR prints a
# grey PostScript catalogue (/PSC /POR /FIT /HFT, Letter), driven in a real terminal (tmux)
# as a user starts it: with its default threads, and with PXR_THREADS=1. On 2 cores, PXR runs
# under `taskset -c CORES` (it then sees those 2 processors, as on a 2-core machine).
#
#   bench/read_ahead.sh [BUILD]
#
# Settings (environment):
#   BENCH_RUNS=3             runs of each timed row (alternating); medians
#   BENCH_TWO_CORES=0,1      the cores of the 2-core table
#   BENCH_MEMORY_SIZES="256 1024"  file counts of the memory table ("" to leave it out)
#   PXR_BENCH_PHOTOS         another folder of JPEG photographs than the benchmark's set
#
# Wall time runs from the F1 key to PXR's last byte (the output file's modification time), so
# that start-up and the terminal's polling do not count; CPU (user + system) and peak RSS are
# those of the whole PXR process (/usr/bin/time). Every output with the read-ahead is compared
# with the one-thread output of the same folder, byte for byte.
#
# It ends with the read-ahead's goals: on 2 cores, default threads take at most 0.65 of one
# thread's wall time on 32 photographs; on every core, the wall time of the set is at most
# 1.3 x the larger of the longest photograph's one-thread time and the set's one-thread time
# shared by the cores; the peak memory with default threads stays within 512 MiB at 256 and
# 1,024 files.
set -euo pipefail
export LC_ALL=C
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
runs="${BENCH_RUNS:-3}"
two_cores="${BENCH_TWO_CORES:-0,1}"
memory_sizes="${BENCH_MEMORY_SIZES-256 1024}"
for tool in tmux taskset /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "read_ahead: $tool is missing (make deps)" >&2; exit 1; }
done
res="$build/res/nodelay/PXR.RES"
for f in "$build/PXR" "$res" "$build/bench/decode_floor"; do
  [ -e "$f" ] || { echo "read_ahead: $f is missing (build first)" >&2; exit 1; }
done
photos="${PXR_BENCH_PHOTOS:-$("$source_dir/bench/photos.sh")}"
# Beside the photographs, so that the folders can be hard links.
work="$(mktemp -d "$(dirname "$photos")/read-ahead-XXXXXX" 2>/dev/null || mktemp -d)"
session="pxr-read-ahead-$$"
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
set_count=$(cd "$photos" && ls | grep -ciE '\.(JPG|JPE)$' || true)
cores=$(nproc)

# folder N: a folder of N photographs in mixed order with PXR and its PXR.RES, made once.
folder() {
  local dir="$work/set-$1"
  if [ ! -d "$dir" ]; then
    "$source_dir/bench/mixed_folder.sh" "$photos" "$1" "$dir.part"
    cp "$build/PXR" "$res" "$dir.part/"
    mv "$dir.part" "$dir"
  fi
  echo "$dir"
}

screen() { tmux capture-pane -p -t "$session" 2>/dev/null; }
wait_for() {  # wait_for REGEX SECONDS
  local limit=$(($2 * 100)) i=0
  until screen | grep -Eq -- "$1"; do
    sleep 0.01
    i=$((i + 1))
    [ "$i" -lt "$limit" ] || { echo "read_ahead: PXR never showed /$1/" >&2; screen >&2; return 1; }
  done
}

# run_pxr DIR OUT CORES THREADS: one catalogue of every file in DIR; prints "WALL CPU RSS_KB".
# CORES is "all" or a taskset list; THREADS "default" or a PXR_THREADS value.
run_pxr() {
  local dir="$1" out="$2" pin="" setting=""
  [ "$3" = all ] || pin="taskset -c $3"
  [ "$4" = default ] || setting="PXR_THREADS=$4"
  local timefile="$work/pxr.time" status="$work/pxr.status"
  rm -f "$out" "$timefile" "$status"
  tmux kill-session -t "$session" 2>/dev/null || true
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$dir" \
    "env TERM=xterm-256color PXR_PAPER=letter PXR_LPT1='$out' $setting \
     /usr/bin/time -f '%e %U %S %M' -o '$timefile' $pin ./PXR /PSC /POR /FIT /HFT; echo \$? > '$status'"
  wait_for '\[ Page 1 of' 30
  tmux send-keys -t "$session" a
  wait_for '≡' 10
  local start i=0
  start=$(date +%s.%N)
  tmux send-keys -t "$session" F1
  until [ -s "$out" ] && screen | grep -q 'F1 to print'; do
    if screen | grep -q 'All done'; then
      echo "read_ahead: PXR reported: $(screen | sed -n '23,25p' | tr -s ' ' | tr '\n' ' ')" >&2
      return 1
    fi
    sleep 0.02
    i=$((i + 1))
    [ "$i" -lt 50000 ] || { echo "read_ahead: PXR did not finish" >&2; return 1; }
  done
  local end
  end=$(stat -c %.9Y "$out")
  tmux send-keys -t "$session" Escape
  wait_for 'Hit Y to exit' 10
  tmux send-keys -t "$session" y
  i=0
  until [ -f "$status" ]; do
    sleep 0.02
    i=$((i + 1))
    [ "$i" -lt 1000 ] || { echo "read_ahead: PXR did not end" >&2; return 1; }
  done
  tmux kill-session -t "$session" 2>/dev/null || true
  [ "$(cat "$status")" = 0 ] || { echo "read_ahead: PXR ended with status $(cat "$status")" >&2; return 1; }
  read -r _ u s m < <(tail -n 1 "$timefile")
  awk -v a="$start" -v b="$end" -v u="$u" -v s="$s" -v m="$m" 'BEGIN { printf "%.3f %.2f %d\n", b - a, u + s, m }'
}

median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# Figures: one line "ROW WALL CPU RSS" a run, in $work/figures; bytes compared in $work/same.
: >"$work/figures"
measure() {  # measure ROW N CORES THREADS
  local dir out figures
  dir="$(folder "$2")"
  out="$work/$1.ps"
  figures=$(run_pxr "$dir" "$out" "$3" "$4") || { echo "$1 failed" >>"$work/failures"; return 0; }
  echo "$1 $figures" >>"$work/figures"
  if [ "$4" = 1 ]; then
    cp "$out" "$work/one-$2-$3.ps"
  elif [ -f "$work/one-$2-$3.ps" ]; then
    cmp -s "$out" "$work/one-$2-$3.ps" && echo "$1 same" >>"$work/same" || echo "$1 DIFFERENT" >>"$work/same"
  fi
}
figure() {  # figure ROW COLUMN(2 wall, 3 cpu, 4 rss KB)
  awk -v r="$1" -v c="$2" '$1 == r { print $c }' "$work/figures" | median
}

# The photograph that takes longest to decode, by the decode floor (libjpeg-turbo alone).
longest=""
longest_time=0
while IFS= read -r f; do
  t=$("$build/bench/decode_floor" "$photos/$f" | awk '{ print $8 }')
  if awk -v t="$t" -v b="$longest_time" 'BEGIN { exit !(t > b) }'; then
    longest="$f"
    longest_time="$t"
  fi
done < <(cd "$photos" && ls | grep -iE '\.(JPG|JPE)$')
mkdir -p "$work/longest.part"
ln -f "$photos/$longest" "$work/longest.part/M0001.JPG" 2>/dev/null ||
  cp "$photos/$longest" "$work/longest.part/M0001.JPG"
cp "$build/PXR" "$res" "$work/longest.part/"
mv "$work/longest.part" "$work/set-longest"

two=$(taskset -c "$two_cores" nproc)
echo "Read-ahead benchmark on $cores cores, $(date -u '+%Y-%m-%d %H:%M UTC'), the PXR of $build"
echo "  photographs of $photos ($set_count), in mixed order; the longest decode: $longest ($longest_time s in libjpeg-turbo alone)"
echo "  grey PostScript, PXR /PSC /POR /FIT /HFT; wall time from F1 to the last byte; $runs runs of each, alternating"

# ROW;files;cores;threads;label
ROWS=(
  "two-1;32;$two_cores;1;32 photographs, $two cores (taskset -c $two_cores), PXR_THREADS=1"
  "two;32;$two_cores;default;32 photographs, $two cores, default threads ($two)"
  "all-1;$set_count;all;1;$set_count photographs, $cores cores, PXR_THREADS=1"
  "all;$set_count;all;default;$set_count photographs, $cores cores, default threads ($cores)"
  "longest-1;longest;all;1;the longest photograph alone, PXR_THREADS=1"
)
for n in $memory_sizes; do
  ROWS+=("mem-$n;$n;all;default;$n photographs, $cores cores, default threads")
done
field() { echo "$1" | cut -d';' -f"$2"; }
for ((r = 1; r <= runs; ++r)); do
  echo "  run $r, load average $(load)"
  for row in "${ROWS[@]}"; do
    id="$(field "$row" 1)"
    # The memory rows are long: one run each.
    [[ "$id" == mem-* ]] && [ "$r" -gt 1 ] && continue
    measure "$id" "$(field "$row" 2)" "$(field "$row" 3)" "$(field "$row" 4)"
  done
done
echo "  load average at the end $(load)"

echo
printf '  %-64s %7s %7s %8s %6s\n' "" "wall s" "CPU s" "peak MB" bytes
for row in "${ROWS[@]}"; do
  id="$(field "$row" 1)"
  w="$(figure "$id" 2)"
  if [ -z "$w" ]; then
    printf '  %-64s %s\n' "$(field "$row" 5)" failed
    continue
  fi
  same="$(awk -v r="$id" '$1 == r { print $2 }' "$work/same" 2>/dev/null | sort -u | tr '\n' ' ')"
  # awk formats every figure, here as in the goals below, so that both round alike.
  awk -v t="$(field "$row" 5)" -v w="$w" -v c="$(figure "$id" 3)" -v k="$(figure "$id" 4)" \
    -v b="${same:--}" 'BEGIN { printf "  %-64s %7.2f %7.2f %8.1f %6s\n", t, w, c, k / 1024, b }'
done

echo
awk -v o="$(figure two-1 2)" -v t="$(figure two 2)" -v c="$two" 'BEGIN {
  if (o > 0 && t > 0) printf "  %d cores: default threads / one thread %.2f (goal: at most 0.65)\n", c, t / o }'
awk -v s="$(figure all-1 2)" -v a="$(figure all 2)" -v l="$(figure longest-1 2)" -v c="$cores" 'BEGIN {
  if (s > 0 && a > 0 && l > 0) {
    share = s / c; bound = 1.3 * (l > share ? l : share)
    printf "  %d cores: wall %.2f s against 1.3 x max(longest photograph %.2f s, one thread %.2f s / %d = %.2f s) = %.2f s (goal: at most that): %s\n",
      c, a, l, s, c, share, bound, a <= bound ? "met" : "not met" } }'
for n in $memory_sizes; do
  awk -v k="$(figure "mem-$n" 4)" -v n="$n" 'BEGIN {
    if (k > 0) printf "  peak memory at %d files, default threads: %.0f MiB (goal: at most 512 MiB)\n", n, k / 1024 }'
done
if [ -s "$work/failures" ]; then
  echo "  failed: $(sort -u "$work/failures" | tr '\n' ' ')"
fi
