#!/usr/bin/env bash
# Catalogue benchmark: the same pictures printed as a contact sheet by PXR (driven in a real
# terminal under tmux), by ImageMagick montage and by GraphicsMagick gm montage, first as
# PostScript, then as LaserJet PCL (PXR /HLJ against montage). The commands alternate run by
# run; the table shows per tool the median wall time, user time and peak memory, and their
# ratios to PXR. Then the per-stage figures of the micro-benchmarks in BUILD/bench.
#
#   bench/run.sh [BUILD]          BENCH_RUNS (default 5) runs of each command
#
# PXR's wall time runs from the F1 key to the moment its pages are complete and the selector
# is back; user time and peak memory are those of the whole PXR process (/usr/bin/time).
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
runs="${BENCH_RUNS:-5}"
work="$(mktemp -d "${TMPDIR:-/tmp}/pxr-bench-XXXXXX")"
session="pxr-bench-$$"
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

for tool in tmux montage gm /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (make deps)" >&2; exit 1; }
done
res="$build/res/nodelay/PXR.RES"
[ -f "$res" ] || { echo "bench: $res is missing (build first)" >&2; exit 1; }

# ---------------------------------------------------------------- the corpus
corpus="$work/corpus"
mkdir -p "$corpus"
make_corpus() {
  local n=0 f
  # Pictures of ImageMagick and of Debian packages, as they are.
  for pic in wizard logo rose granite netscape; do
    convert "$pic:" "$corpus/$(echo "$pic" | tr a-z A-Z | cut -c1-8).PNG"
    n=$((n + 1))
  done
  for f in /usr/share/icons/Adwaita/512x512/devices/camera-web.png \
           /usr/share/icons/Adwaita/512x512/devices/input-gaming.png \
           /usr/share/icons/Adwaita/512x512/devices/audio-headset.png \
           /usr/share/doc/nodejs/contributing/doc_img/scatter-plot.png \
           /usr/share/doc/valgrind/html/images/kcachegrind_xtree.png; do
    [ -f "$f" ] || continue
    n=$((n + 1))
    cp "$f" "$corpus/PIC$n.PNG"
  done
  # Multi-megapixel photographs-to-be: JPEGs of 3 to 12 megapixels.
  convert wizard: -resize 4000x3000! -quality 90 "$corpus/WIZ12MP.JPG"
  convert logo: -resize 3000x2250! -quality 90 "$corpus/LOGO7MP.JPG"
  convert rose: -resize 2400x1600! -quality 90 "$corpus/ROSE4MP.JPG"
  convert granite: -virtual-pixel tile -distort SRT 0 -resize 2048x1536! -quality 90 \
    "$corpus/GRAN3MP.JPG" 2>/dev/null || convert granite: -resize 2048x1536! "$corpus/GRAN3MP.JPG"
  convert wizard: -resize 3264x2448! -quality 85 "$corpus/WIZ8MP.JPG"
  convert rose: -resize 2000x1500! -quality 85 "$corpus/ROSE3MP.JPG"
  n=$((n + 6))
  # Filled up to 16 pictures, one 4 x 4 sheet.
  local i=0
  while [ "$(ls "$corpus" | wc -l)" -lt 16 ]; do
    i=$((i + 1))
    convert netscape: -resize 800x600! "$corpus/EXTRA$i.JPG"
  done
}
make_corpus
files=()
while IFS= read -r f; do files+=("$f"); done < <(cd "$corpus" && ls | sort)
pixels=$(cd "$corpus" && identify -format '%w %h\n' "${files[@]}" | awk '{s += $1 * $2} END {printf "%.1f", s / 1e6}')
bytes=$(du -cb "$corpus" | tail -n 1 | cut -f1)
echo "Corpus: ${#files[@]} pictures, $pixels megapixels, $((bytes / 1024)) KB of files"

pxr_dir="$work/pxr"
mkdir -p "$pxr_dir"
cp "$build/PXR" "$pxr_dir/"
cp "$res" "$pxr_dir/PXR.RES"
cp "$corpus"/* "$pxr_dir/"

now_ms() { date +%s%3N; }
screen() { tmux capture-pane -p -t "$session" 2>/dev/null; }
# The rows that change while a print runs: the title row and the status area.
status_rows() { screen | sed -n '1p;22,25p'; }
wait_for() {  # wait_for REGEX SECONDS
  local limit=$(($2 * 50)) i=0
  until screen | grep -Eq -- "$1"; do
    sleep 0.02
    i=$((i + 1))
    [ "$i" -lt "$limit" ] || { echo "bench: PXR never showed /$1/" >&2; screen >&2; return 1; }
  done
}

# run_pxr SWITCH OUT TIMEFILE: one catalogue of every picture; prints the wall time in ms.
run_pxr() {
  local switch="$1" out="$2" timefile="$3"
  rm -f "$out" "$work/pxr.status"
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$pxr_dir" \
    "env TERM=xterm-256color PXR_LPT1='$out' /usr/bin/time -f '%e %U %M' -o '$timefile' ./PXR $switch; echo \$? > '$work/pxr.status'"
  wait_for 'Page 1 of' 20
  tmux send-keys -t "$session" a
  wait_for '≡' 10
  local idle
  idle="$(status_rows)"
  local start size last=-1 i=0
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
    [ "$i" -lt 15000 ] || { echo "bench: PXR did not finish" >&2; screen >&2; return 1; }
  done
  local end
  end=$(now_ms)
  tmux send-keys -t "$session" Escape
  sleep 0.1
  tmux send-keys -t "$session" y
  i=0
  until [ -f "$work/pxr.status" ]; do
    sleep 0.05
    i=$((i + 1))
    [ "$i" -lt 200 ] || { echo "bench: PXR did not end" >&2; return 1; }
  done
  tmux kill-session -t "$session" 2>/dev/null || true
  echo $((end - start))
}

# run_timed TIMEFILE COMMAND...: prints the wall time in ms.
run_timed() {
  local timefile="$1"
  shift
  local start end
  start=$(now_ms)
  (cd "$corpus" && /usr/bin/time -f '%e %U %M' -o "$timefile" "$@" >/dev/null 2>"$work/tool.err") ||
    { echo "bench: $1 failed:" >&2; tail -n 3 "$work/tool.err" >&2; }
  end=$(now_ms)
  echo $((end - start))
}

# Debian's ImageMagick policy refuses its PS, PS2, PS3 and EPS writers; its level 1
# Encapsulated PostScript writer (EPSF) is allowed and is what montage makes here. Both tools
# label with the same font file (GraphicsMagick's own font table names files Debian lacks).
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$font" ] || font=$(fc-match -f '%{file}' sans 2>/dev/null || true)
montage_args=(-font "$font" -label '%f' "${files[@]}" -colorspace Gray -type Grayscale -tile 4x4
              -geometry 576x720+12+12 -density 300 -units PixelsPerInch)
gm_args=(-font "$font" -label '%f' "${files[@]}" -colorspace GRAY -type Grayscale -tile 4x4
         -geometry 576x720+12+12 -density 300)

declare -A walls users peaks
record() {  # record TOOL WALL_MS TIMEFILE
  local u m
  read -r _ u m < <(tail -n 1 "$3")  # time puts a line about a failed command first
  walls[$1]+="$2 "
  users[$1]+="$u "
  peaks[$1]+="$m "
}

median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

table() {  # table TITLE BASE TOOL...
  local title="$1" base="$2"
  shift 2
  local bw bu bm
  bw=$(echo "${walls[$base]}" | median)
  bu=$(echo "${users[$base]}" | median)
  bm=$(echo "${peaks[$base]}" | median)
  echo
  echo "$title (median of $runs runs)"
  printf '  %-22s %10s %10s %12s %12s %12s\n' tool "wall s" "user s" "peak MB" "wall/PXR" "peak/PXR"
  local t w u m
  for t in "$@"; do
    w=$(echo "${walls[$t]}" | median)
    u=$(echo "${users[$t]}" | median)
    m=$(echo "${peaks[$t]}" | median)
    awk -v t="$t" -v w="$w" -v u="$u" -v m="$m" -v bw="$bw" -v bm="$bm" 'BEGIN {
      printf "  %-22s %10.2f %10.2f %12.1f %12.2f %12.2f\n", t, w / 1000, u, m / 1024, w / bw, m / bm }'
  done
}

out="$work/out"
mkdir -p "$out"
echo "PostScript, $runs runs of each, alternating"
for r in $(seq 1 "$runs"); do
  record "PXR /PSC" "$(run_pxr /PSC "$out/pxr.ps" "$work/t.pxr")" "$work/t.pxr"
  record "PXR /PSC /HFT (grey)" "$(run_pxr "/PSC /HFT" "$out/pxr-grey.ps" "$work/t.pxr")" "$work/t.pxr"
  record "montage" "$(run_timed "$work/t.im" montage "${montage_args[@]}" "EPSF:$out/im.ps")" "$work/t.im"
  record "gm montage" "$(run_timed "$work/t.gm" gm montage "${gm_args[@]}" "$out/gm.ps")" "$work/t.gm"
  echo "  run $r: PXR $(stat -c %s "$out/pxr.ps") bytes (grey $(stat -c %s "$out/pxr-grey.ps")), montage $(stat -c %s "$out/im.ps"), gm $(stat -c %s "$out/gm.ps")"
done
echo "LaserJet PCL, $runs runs of each, alternating"
for r in $(seq 1 "$runs"); do
  record "PXR /HLJ" "$(run_pxr /HLJ "$out/pxr.pcl" "$work/t.pxr")" "$work/t.pxr"
  record "montage pcl" "$(run_timed "$work/t.im" montage "${montage_args[@]}" "$out/im.pcl")" "$work/t.im"
  echo "  run $r: PXR $(stat -c %s "$out/pxr.pcl") bytes, montage $(stat -c %s "$out/im.pcl")"
done
if command -v gs >/dev/null; then
  for ps in "$out/pxr.ps" "$out/pxr-grey.ps"; do
    if pages=$(gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox "$ps" 2>&1 | grep -c '^%%BoundingBox'); then
      echo "$(basename "$ps"): $pages pages, rendered by Ghostscript without error"
    else
      echo "bench: $(basename "$ps") fails in Ghostscript" >&2
    fi
  done
fi

table "PostScript catalogue" "PXR /PSC" "PXR /PSC" "PXR /PSC /HFT (grey)" montage "gm montage"
table "LaserJet PCL catalogue" "PXR /HLJ" "PXR /HLJ" "montage pcl"

# ---------------------------------------------------------------- per-stage figures
echo
echo "Per-stage figures for one picture (micro-benchmarks in $build/bench)"
# A real photograph for the decode benchmark: a camera picture (5640 x 3172) of Debian's
# MATE backgrounds, downloaded now and never kept.
photo=""
photo_dir="$work/photo"
mkdir -p "$photo_dir"
if (cd "$photo_dir" && apt-get download mate-backgrounds >/dev/null 2>&1); then
  dpkg-deb -x "$photo_dir"/mate-backgrounds_*.deb "$photo_dir/tree"
  photo="$photo_dir/tree/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg"
  [ -f "$photo" ] || photo=""
fi
[ -n "$photo" ] || echo "bench: no photograph could be downloaded (apt-get download mate-backgrounds)" >&2

stage_log="$work/stages"
: > "$stage_log"
for b in decode_bench print_bench line_store_bench; do
  if [ -x "$build/bench/$b" ]; then
    echo "-- $b"
    (cd "$build" && PXR_BENCH_PHOTO="$photo" timeout 900 "bench/$b") 2>&1 | tee -a "$stage_log" | sed 's/^/  /'
  fi
done
# One picture through every stage: the multi-megapixel JPEG of the decode benchmark scaled
# into its frame, then the 576 x 720 stages of the printing benchmark.
awk '
  function ms_after(word,   i) { for (i = 1; i < NF; ++i) if ($i == word) return $(i + 1) + 0; return -1 }
  function ms_before_ms(   i) { for (i = 2; i <= NF; ++i) if ($i == "ms") return $(i - 1) + 0; return -1 }
  /^BIG\.JPG/ { decode = ms_after("decode"); for (i = 1; i < NF; ++i) if ($i == "scaled") scaled = $(i + 1) + 0
                 split($0, parts, "own work"); n = split(parts[3], w, " "); scale = w[1] + 0; picture = $1 " " $2 $3 $4 }
  /^ *remap/ { remap = ms_before_ms() }
  /Bayer dither/ { bayer = ms_before_ms() }
  /error diffusion/ { diffusion = ms_before_ms() }
  /LaserJet rows, 1 bit/ { laserjet = ms_before_ms() }
  /PostScript rows, 1 bit/ { postscript = ms_before_ms() }
  function stage(name, ms) { if (ms >= 0 && ms != "") { printf "  %-34s %8.2f ms\n", name, ms; if (ms > best) { best = ms; top = name } } }
  END {
    if (picture == "" && remap == "") exit
    print ""
    printf "One picture, stage by stage (%s into a 576 x 720 frame)\n", picture
    stage("decode (library)", decode)
    stage("scale and grey (own work)", scale)
    stage("remap", remap)
    if (bayer != "" && remap != "") stage("Bayer dither (without remap)", bayer - remap)
    if (diffusion != "" && remap != "") stage("error diffusion (without remap)", diffusion - remap)
    stage("emit LaserJet rows", laserjet)
    stage("emit PostScript rows", postscript)
    if (top != "") printf "Dominant stage: %s\n", top
  }' "$stage_log"
