#!/usr/bin/env bash
# Catalogue benchmark: real photographs (bench/photos.sh) printed as 4 x 4 portrait contact
# sheets of 576 x 720 dots at 300 dpi by PXR (driven in a real terminal under tmux) and by the
# peers a careful user would run (ImageMagick montage with and without its JPEG size hint,
# GraphicsMagick gm montage, each also on one thread), every output compared with its own
# kind: grey PostScript with grey PostScript, 1-bit error diffusion with 1-bit error diffusion,
# PCL with PCL. Every output is checked for its pages and pictures before its time counts.
# PXR runs as a user starts it (its read-ahead on as many threads as processors) and with
# PXR_THREADS=1, which decodes each picture in its turn as the decode floor does: the same files
# decoded in-process by libjpeg-turbo (bench/decode_floor), measured right after it. Every
# folder holds its photographs in a mixed order (bench/mixed_folder.sh), as a user's folder
# does: a larger folder repeats the set, each round in an order of its own. The read-ahead's
# own table follows (bench/read_ahead.sh: 2 cores beside all, the memory at 1,024 files).
#
#   bench/run.sh [BUILD]
#
# Settings (environment):
#   BENCH_RUNS=3            interleaved runs of every command in the comparison tables
#   BENCH_SIZES="1 16 64 256"   file counts of the scaling table ("" to leave it out)
#   BENCH_TABLES="grey ps1 pcl" the comparison tables to run
#   BENCH_REFERENCE_BUILD=DIR   another build folder: its PXR prints the set too, and the bench
#                           says whether the printed bytes are the same as this build's
#   BENCH_READ_AHEAD=0      leaves out the read-ahead's table (bench/read_ahead.sh)
#   BENCH_STAGES=0          leaves out the per-stage micro-benchmarks at the end
#   BENCH_LOOK=0            leaves out the photo look's table (bench/look.sh) at the end
#   PXR_BENCH_CACHE         where the photographs are kept (see bench/photos.sh)
#
# Wall time is from the start of the command to its complete output; for PXR from its start
# (start-up included) to the moment its last page is out and the selector is back. CPU (user +
# system) and peak RSS are /usr/bin/time's, for a pipeline those of the whole pipeline (CPU)
# and of its largest process (RSS).
#
# To add a row, add a line to ROWS below: "id;table;layout;label;how", where how is a
# function and its arguments (run_pxr takes PXR's switches and VAR=value settings).
set -euo pipefail
export LC_ALL=C
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$source_dir/build}" && pwd)"
runs="${BENCH_RUNS:-3}"
sizes="${BENCH_SIZES-1 16 64 256}"
tables="${BENCH_TABLES:-grey ps1 pcl}"
reference="${BENCH_REFERENCE_BUILD:-}"

for tool in tmux montage convert gm gs jpegtran identify /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: $tool is missing (make deps)" >&2; exit 1; }
done
res="$build/res/nodelay/PXR.RES"
for f in "$build/PXR" "$res" "$build/bench/decode_floor" "$build/bench/page_pictures"; do
  [ -e "$f" ] || { echo "bench: $f is missing (build first)" >&2; exit 1; }
done

photos="$("$source_dir/bench/photos.sh")"
work="$(mktemp -d "$(dirname "$photos")/run-XXXXXX")"  # beside the photographs: hard links
session="pxr-bench-$$"
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# ---------------------------------------------------------------- the photographs

set_files=()
while IFS= read -r f; do set_files+=("$f"); done < <(cd "$photos" && ls -- *.JPG | sort)
set_count=${#set_files[@]}
describe_set() {
  local megapixels progressive bytes
  megapixels=$(cd "$photos" && identify -format '%w %h\n' "${set_files[@]}" 2>/dev/null |
    awk '{ s += $1 * $2 } END { printf "%.0f", s / 1e6 }')
  progressive=$(cd "$photos" && identify -format '%[interlace]\n' "${set_files[@]}" 2>/dev/null |
    grep -vc '^None$' || true)
  bytes=$(cd "$photos" && du -cbL -- "${set_files[@]}" | tail -n 1 | cut -f1)
  echo "Photographs: $set_count JPEG files ($progressive progressive), $megapixels megapixels," \
    "$((bytes / 1048576)) MB, in $photos"
  echo "  from Debian packages (downloaded at bench time, never committed):"
  awk 'NR > 2 && $2 !~ /^progressive/ { print "    " $2 " " $3 ", licence " $4 }' \
    "$photos/SOURCES.txt" | sort | uniq -c | awk '{ $1 = $1 " files:"; print "   " $0 }'
  echo "  $(grep -c 'progressive copy' "$photos/SOURCES.txt") of them progressive copies" \
    "made with jpegtran -progressive"
}

# folder_of N: a folder with PXR, its PXR.RES and N of the photographs in a mixed order (the
# set repeated, each round in an order of its own: bench/mixed_folder.sh), made once.
folder_of() {
  local n="$1" dir="$work/set-$1"
  if [ ! -d "$dir" ]; then
    "$source_dir/bench/mixed_folder.sh" "$photos" "$n" "$dir.part"
    cp "$build/PXR" "$dir.part/PXR"
    cp "$res" "$dir.part/PXR.RES"
    mv "$dir.part" "$dir"
  fi
  echo "$dir"
}

# ---------------------------------------------------------------- running and timing

now_ns() { date +%s%N; }
seconds_since() { awk -v a="$1" -v b="$(now_ns)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }
# /usr/bin/time's line "%e %U %S %M" (after any line about a failed command): "CPU RSS_KB".
cpu_and_rss() { tail -n 1 "$1" | awk '{ printf "%.3f %d", $2 + $3, $4 }'; }

screen() { tmux capture-pane -p -t "$session" 2>/dev/null; }
wait_screen() {  # wait_screen REGEX SECONDS
  local limit=$(($2 * 100)) i=0
  until screen | grep -Eq -- "$1"; do
    sleep 0.01
    i=$((i + 1))
    [ "$i" -lt "$limit" ] || { echo "PXR never showed /$1/" >&2; return 1; }
  done
}

# run_pxr DIR OUT [VAR=value...] SWITCH...: one catalogue of every file in DIR; prints
# "WALL CPU RSS_KB". The wall time runs from PXR's start to the selector's return after the
# last page.
run_pxr() {
  local dir="$1" out="$2"
  shift 2
  local settings=() switches=()
  for a in "$@"; do
    if [[ "$a" == *=* ]]; then settings+=("$a"); else switches+=("$a"); fi
  done
  local timefile="$work/pxr.time" status="$work/pxr.status"
  rm -f "$out" "$timefile" "$status"
  tmux kill-session -t "$session" 2>/dev/null || true
  local start
  start=$(now_ns)
  tmux new-session -d -s "$session" -x 80 -y 25 -c "$dir" \
    "env TERM=xterm-256color PXR_PAPER=letter PXR_LPT1='$out' ${settings[*]} \
     /usr/bin/time -f '%e %U %S %M' -o '$timefile' ./PXR ${switches[*]}; echo \$? > '$status'"
  wait_screen '\[ Page 1 of' 30 || return 1
  tmux send-keys -t "$session" a F1
  local i=0
  until [ -s "$out" ] && screen | grep -q 'F1 to print'; do
    if screen | grep -q 'All done'; then
      echo "PXR reported: $(screen | sed -n '23,25p' | tr -s ' ' | tr '\n' ' ')" >&2
      tmux send-keys -t "$session" x
      break
    fi
    sleep 0.01
    i=$((i + 1))
    [ "$i" -lt 100000 ] || { echo "PXR did not finish" >&2; return 1; }
  done
  local wall
  wall=$(seconds_since "$start")
  tmux send-keys -t "$session" Escape
  wait_screen 'Hit Y to exit' 10 || return 1
  tmux send-keys -t "$session" y
  i=0
  until [ -f "$status" ]; do
    sleep 0.02
    i=$((i + 1))
    [ "$i" -lt 1000 ] || { echo "PXR did not end" >&2; return 1; }
  done
  tmux kill-session -t "$session" 2>/dev/null || true
  [ "$(cat "$status")" = 0 ] || { echo "PXR ended with status $(cat "$status")" >&2; return 1; }
  echo "$wall $(cpu_and_rss "$timefile")"
}

# run_command DIR THREADS COMMAND: runs the shell command in DIR (all threads, or one) with
# the peers' private ImageMagick policy; prints "WALL CPU RSS_KB".
run_command() {
  local dir="$1" threads="$2" command="$3" timefile="$work/cmd.time"
  local env=(XDG_CONFIG_HOME="$magick_config")
  [ "$threads" = all ] || env+=(MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1)
  local start
  start=$(now_ns)
  if ! (cd "$dir" && env "${env[@]}" /usr/bin/time -f '%e %U %S %M' -o "$timefile" \
    "${policy_view[@]}" bash -o pipefail -c "$command" >/dev/null 2>"$work/cmd.err"); then
    echo "failed: $(grep -v 'ParseError' "$work/cmd.err" | tail -n 2 | tr '\n' ' ')" >&2
    return 1
  fi
  echo "$(seconds_since "$start") $(cpu_and_rss "$timefile")"
}

# The peers' ImageMagick policy. Debian's refuses PostScript output and holds the pixel cache
# to 256 MiB of memory and 1 GiB of disk, which a montage of full-size photographs outgrows;
# its resource limits are maximums no later policy file can raise, and a refusal in it wins
# over a permission read from MAGICK_CONFIGURE_PATH. The system's file stays as it is: a
# private copy (PostScript allowed, the cache as large as a user of this machine would let it
# grow) is mounted over it in a mount namespace of the peer's own, where user namespaces are
# allowed; elsewhere the copy is read from XDG_CONFIG_HOME, which allows PostScript but keeps
# the system's limits (and the output says so).
magick_config="$work/magick-config"
mkdir -p "$magick_config/ImageMagick"
private_policy="$magick_config/ImageMagick/policy.xml"
system_policy="$(convert -list policy 2>/dev/null | awk '/^Path: \// { print $2; exit }')"
policy_view=()
policy_note="ImageMagick: the system's policy"
if [ -n "$system_policy" ] && [ -f "$system_policy" ]; then
  sed -E -e 's/rights="none" pattern="(PS|PS2|PS3|EPS)"/rights="read|write" pattern="\1"/' \
    -e 's/name="(memory|map)" value="[^"]*"/name="\1" value="4GiB"/' \
    -e 's/name="disk" value="[^"]*"/name="disk" value="16GiB"/' \
    "$system_policy" >"$private_policy"
  policy_view=(unshare --user --map-root-user --mount sh -c \
    'mount --bind "$1" "$2" && shift 2 && exec "$@"' policy "$private_policy" "$system_policy")
  if "${policy_view[@]}" true 2>/dev/null; then
    policy_note="ImageMagick: a private copy of $system_policy mounted over it for the peers alone: PostScript allowed, pixel cache 4 GiB of memory, 16 GiB of disk"
  else
    policy_view=()
    policy_note="ImageMagick: a private copy of $system_policy (PostScript allowed) in XDG_CONFIG_HOME; no user namespaces here, so the system's cache limits hold"
  fi
else
  echo '<policymap/>' >"$private_policy"
fi
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
[ -f "$font" ] || font=$(fc-match -f '%{file}' sans 2>/dev/null || true)
tile="-tile 4x4 -geometry 576x720+12+12"
im_montage() {  # im_montage HINT(hint|none) OUTPUT
  local hint=""
  [ "$1" = hint ] && hint="-define jpeg:size=576x720"
  echo "montage -font '$font' -label '%f' $hint *.JPG -colorspace Gray $tile" \
    "-density 300 -units PixelsPerInch $2"
}
gm_montage() {  # gm_montage OUTPUT
  echo "gm montage -font '$font' -label '%f' $tile -density 300 -colorspace GRAY *.JPG" \
    "-type Grayscale $1"
}
im_grey() { run_command "$1" "$4" "$(im_montage "$3" "PS:$2")"; }
im_mono() {  # im_mono DIR OUT THREADS FORMAT
  run_command "$1" "$3" "$(im_montage hint miff:-) | convert - -density 300 -units PixelsPerInch \
    -dither FloydSteinberg -monochrome $4:$2"
}
im_colour_pcl() { run_command "$1" "$3" "$(im_montage hint "PCL:$2")"; }
gm_grey() { run_command "$1" "$3" "$(gm_montage "PS:$2")"; }
gm_mono() {  # gm_mono DIR OUT THREADS FORMAT
  run_command "$1" "$3" "$(gm_montage miff:-) | gm convert -units PixelsPerInch -density 300 - \
    -monochrome $4:$2"
}
decode_floor() {  # decode_floor DIR OUT: the decode alone; OUT gets its report
  local start timefile="$work/floor.time"
  start=$(now_ns)
  (cd "$1" && /usr/bin/time -f '%e %U %S %M' -o "$timefile" "$build/bench/decode_floor" *.JPG \
    >"$2") || { echo "failed: decode_floor" >&2; return 1; }
  echo "$(seconds_since "$start") $(cpu_and_rss "$timefile")"
}

# id;table;layout;label;how (how: a function, called with DIR OUT and its arguments).
ROWS=(
  "pxr-grey;grey;pxr;PXR /PSC /POR /FIT /HFT;run_pxr /PSC /POR /FIT /HFT"
  "pxr-grey-1;grey;pxr;PXR /PSC /POR /FIT /HFT, PXR_THREADS=1;run_pxr PXR_THREADS=1 /PSC /POR /FIT /HFT"
  "floor;grey;-;decode floor (libjpeg-turbo);decode_floor"
  "im-hint;grey;grid;montage -define jpeg:size=576x720;im_grey hint all"
  "im-hint-1;grey;grid;  the same, 1 thread;im_grey hint one"
  "im;grey;grid;montage, no size hint;im_grey none all"
  "im-1;grey;grid;  the same, 1 thread;im_grey none one"
  "gm;grey;fitted;gm montage;gm_grey all"
  "gm-1;grey;fitted;  the same, 1 thread;gm_grey one"
  "pxr-ps1;ps1;pxr;PXR /PSC /POR /FIT /DIF;run_pxr /PSC /POR /FIT /DIF"
  "pxr-ps1-1;ps1;pxr;PXR /PSC /POR /FIT /DIF, PXR_THREADS=1;run_pxr PXR_THREADS=1 /PSC /POR /FIT /DIF"
  "floor-ps1;ps1;-;decode floor (libjpeg-turbo);decode_floor"
  "im-ps1;ps1;grid;montage (hint) | convert -dither FloydSteinberg -monochrome;im_mono all PS"
  "im-ps1-1;ps1;grid;  the same, 1 thread;im_mono one PS"
  "gm-ps1;ps1;fitted;gm montage | gm convert -monochrome;gm_mono all PS"
  "gm-ps1-1;ps1;fitted;  the same, 1 thread;gm_mono one PS"
  "pxr-pcl;pcl;pxr;PXR /HLJ /POR /FIT /DIF (1-bit);run_pxr /HLJ /POR /FIT /DIF"
  "pxr-pcl-1;pcl;pxr;PXR /HLJ /POR /FIT /DIF, PXR_THREADS=1;run_pxr PXR_THREADS=1 /HLJ /POR /FIT /DIF"
  "floor-pcl;pcl;-;decode floor (libjpeg-turbo);decode_floor"
  "im-pcl1;pcl;grid;montage (hint) | convert -dither FloydSteinberg -monochrome, 1-bit;im_mono all PCL"
  "im-pcl1-1;pcl;grid;  the same, 1 thread;im_mono one PCL"
  "gm-pcl1;pcl;fitted;gm montage | gm convert -monochrome, 1-bit;gm_mono all PCL"
  "gm-pcl1-1;pcl;fitted;  the same, 1 thread;gm_mono one PCL"
  "im-pcl24;pcl;grid;montage (hint) to PCL: 24-bit colour raster;im_colour_pcl all"
)
# The rows of the scaling table, by id; id:N leaves the row out above N files (montage without
# the size hint holds every photograph at full size: 256 of them outgrow its 16 GiB cache).
SCALING_ROWS="pxr-grey pxr-grey-1 im-hint im:64 gm floor"

field() { echo "$1" | cut -d';' -f"$2"; }
row_of() {
  local r
  for r in "${ROWS[@]}"; do
    [ "$(field "$r" 1)" = "$1" ] && { echo "$r"; return; }
  done
}
output_name() {  # output_name ID N
  case "$(field "$(row_of "$1")" 5)" in
    *PCL* | *pcl* | *HLJ*) echo "$work/out/$1-$2.pcl" ;;
    decode_floor) echo "$work/out/$1-$2.txt" ;;
    *) echo "$work/out/$1-$2.ps" ;;
  esac
}

# check_output LAYOUT N FILE: the pages and pictures of an output; prints "pages P pictures Q"
# and fails when they are not those of N pictures.
check_output() {
  local layout="$1" n="$2" file="$3"
  case "$file" in
    *.txt) grep -q "^files $n " "$file" && echo "decoded $n files" ;;
    *.pcl) "$build/bench/page_pictures" "$layout" "$n" "$file" ;;
    *.ps)
      local pages="$file.pages" media
      rm -rf "$pages" && mkdir -p "$pages"
      if [ "$layout" = pxr ]; then
        media=(-sPAPERSIZE=letter -dFIXEDMEDIA)
      else
        # The page is the montage: as large as the document's bounding box says.
        read -r w h < <(grep -a -m1 '^%%BoundingBox:' "$file" | awk '{ print $4 - $2, $5 - $3 }')
        media=(-dDEVICEWIDTHPOINTS="$w" -dDEVICEHEIGHTPOINTS="$h" -dFIXEDMEDIA)
      fi
      gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pgmraw -r20 "${media[@]}" \
        -sOutputFile="$pages/%04d.pgm" "$file" >"$pages/gs.log" 2>&1 ||
        { echo "Ghostscript failed: $(tail -n 1 "$pages/gs.log")"; return 1; }
      "$build/bench/page_pictures" "$layout" "$n" "$pages"/*.pgm
      ;;
  esac
}

# measure ID N: one run of a row over N files, its output checked; records the figures in
# $work/figures (id n wall cpu rss) or the failure in $work/failures.
measure() {
  local id="$1" n="$2" row dir out how figures check
  row="$(row_of "$id")"
  dir="$(folder_of "$n")"
  out="$(output_name "$id" "$n")"
  read -r -a how <<<"$(field "$row" 5)"
  mkdir -p "$work/out"
  rm -f "$out"
  if ! figures=$("${how[0]}" "$dir" "$out" "${how[@]:1}" 2>"$work/run.err"); then
    echo "$id $n $(tail -n 1 "$work/run.err")" >>"$work/failures"
    return 1
  fi
  if ! check=$(check_output "$(field "$row" 3)" "$n" "$out" 2>&1); then
    echo "$id $n printed wrongly: $(echo "$check" | tr '\n' ' ')" >>"$work/failures"
    return 1
  fi
  echo "$id $n $figures" >>"$work/figures"
  [ -n "${BENCH_VERBOSE:-}" ] && echo "    $id x$n: $figures ($check)" || true
}

failed() { [ -f "$work/failures" ] && grep -q "^$1 $2 " "$work/failures"; }
median() { sort -g | awk '{ a[NR] = $1 } END { if (NR == 0) print ""; else print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
figure() {  # figure ID N COLUMN(3 wall, 4 cpu, 5 rss): the median over the runs
  awk -v id="$1" -v n="$2" -v c="$3" '$1 == id && $2 == n { print $c }' "$work/figures" 2>/dev/null | median
}
load() { cut -d' ' -f1-3 /proc/loadavg; }

# ---------------------------------------------------------------- the comparison tables

table_title() {
  case "$1" in
    grey) echo "Grey PostScript: 8-bit samples, halftoned by the printer" ;;
    ps1) echo "1-bit PostScript: error diffusion (Floyd-Steinberg) by the program" ;;
    pcl) echo "LaserJet PCL" ;;
  esac
}

print_table() {  # print_table TABLE N
  local table="$1" n="$2" r id base bw bc
  base=""
  for r in "${ROWS[@]}"; do
    [ "$(field "$r" 2)" = "$table" ] && [ "$(field "$r" 3)" = pxr ] && { base="$(field "$r" 1)"; break; }
  done
  bw=$(figure "$base" "$n" 3)
  bc=$(figure "$base" "$n" 4)
  echo
  echo "$(table_title "$table"), $n photographs, median of $runs runs"
  printf '  %-62s %8s %8s %9s %9s %9s\n' tool "wall s" "CPU s" "peak MB" "wall/PXR" "CPU/PXR"
  for r in "${ROWS[@]}"; do
    [ "$(field "$r" 2)" = "$table" ] || continue
    id="$(field "$r" 1)"
    if failed "$id" "$n"; then
      printf '  %-62s %s\n' "$(field "$r" 4)" "not timed: $(grep "^$id $n " "$work/failures" | head -n 1 | cut -d' ' -f3- | cut -c1-150)"
      continue
    fi
    awk -v t="$(field "$r" 4)" -v w="$(figure "$id" "$n" 3)" -v c="$(figure "$id" "$n" 4)" \
      -v m="$(figure "$id" "$n" 5)" -v bw="$bw" -v bc="$bc" 'BEGIN {
        if (w == "") { printf "  %-62s not run\n", t; exit }
        rw = (bw > 0) ? sprintf("%.2f", w / bw) : "-"
        rc = (bc > 0) ? sprintf("%.2f", c / bc) : "-"
        printf "  %-62s %8.2f %8.2f %9.1f %9s %9s\n", t, w, c, m / 1024, rw, rc }'
  done
}

echo "Catalogue benchmark on $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "  PXR $(git -C "$source_dir" describe --always --dirty 2>/dev/null || echo '?'), $(montage -version | head -n 1 | cut -d' ' -f2-3), GraphicsMagick $(gm version | head -n 1 | cut -d' ' -f2), $(gs --version | sed 's/^/Ghostscript /')"
describe_set
echo "$policy_note"
echo "Layout: portrait, 16 frames of 576 x 720 dots at 300 dpi to a page; the peers are told 4 x 4 tiles of that size."

for table in $tables; do
  ids=()
  for r in "${ROWS[@]}"; do
    [ "$(field "$r" 2)" = "$table" ] && ids+=("$(field "$r" 1)")
  done
  echo
  echo "$(table_title "$table"): $runs runs of each, interleaved"
  for ((run = 1; run <= runs; ++run)); do
    echo "  run $run, load average $(load)"
    for id in "${ids[@]}"; do
      failed "$id" "$set_count" || measure "$id" "$set_count" || true
    done
  done
done

for table in $tables; do
  print_table "$table" "$set_count"
done
echo
# PXR's CPU over the decode floor measured right after it in the same table: the median of
# the runs' ratios (each pair ran under the same load; the load of a shared machine drifts
# more between runs than between two neighbours).
ratio_median() {  # ratio_median ID FLOOR_ID N
  awk -v a="$1" -v b="$2" -v n="$3" '
    $2 == n && $1 == a { x[++i] = $4 }
    $2 == n && $1 == b { y[++j] = $4 }
    END { for (k = 1; k <= i && k <= j; ++k) if (y[k] > 0) print x[k] / y[k] }' "$work/figures" |
    median
}
for r in "${ROWS[@]}"; do
  [ "$(field "$r" 3)" = pxr ] || continue
  id="$(field "$r" 1)"
  floor_id=""
  for f in "${ROWS[@]}"; do
    [ "$(field "$f" 2)" = "$(field "$r" 2)" ] && [ "$(field "$f" 3)" = - ] && floor_id="$(field "$f" 1)"
  done
  ratio="$(ratio_median "$id" "$floor_id" "$set_count")"
  [ -n "$ratio" ] || continue
  awk -v q="$ratio" -v t="$(field "$r" 4)" \
    'BEGIN { printf "cpu over decode floor: %.2f (%s)\n", q, t }'
done

# The read-ahead: PXR's wall time against gm montage's (all threads) and its CPU against the
# one-thread run's, each the median of the runs' ratios; "read-ahead one-thread gm".
READ_AHEAD="pxr-grey pxr-grey-1 gm|pxr-ps1 pxr-ps1-1 gm-ps1|pxr-pcl pxr-pcl-1 gm-pcl1"
pair_ratio() {  # pair_ratio ID OTHER_ID N COLUMN(3 wall, 4 cpu)
  awk -v a="$1" -v b="$2" -v n="$3" -v c="$4" '
    $2 == n && $1 == a { x[++i] = $c }
    $2 == n && $1 == b { y[++j] = $c }
    END { for (k = 1; k <= i && k <= j; ++k) if (y[k] > 0) print x[k] / y[k] }' "$work/figures" |
    median
}
IFS='|' read -r -a read_ahead_sets <<<"$READ_AHEAD"
for set in "${read_ahead_sets[@]}"; do
  read -r ahead one gm_id <<<"$set"
  wall="$(pair_ratio "$ahead" "$gm_id" "$set_count" 3)"
  cpu="$(pair_ratio "$ahead" "$one" "$set_count" 4)"
  [ -n "$wall" ] && [ -n "$cpu" ] || continue
  awk -v w="$wall" -v c="$cpu" -v t="$(field "$(row_of "$ahead")" 4)" -v p="$(nproc)" 'BEGIN {
    printf "read-ahead on %d threads (%s): wall / gm montage %.2f (goal: at most 0.50), CPU per picture / PXR_THREADS=1 %.2f (goal: at most 1.10)\n", p, t, w, c }'
done

# ---------------------------------------------------------------- the scaling table

if [ -n "$sizes" ]; then
  echo
  echo "Scaling: the set repeated in a mixed order, one run of each (\"-\": left out), load average $(load)"
  for n in $sizes; do
    for entry in $SCALING_ROWS; do
      id="${entry%%:*}"
      if [ "$entry" != "$id" ] && [ "$n" -gt "${entry#*:}" ]; then
        echo "$id $n (left out above ${entry#*:} files)" >>"$work/failures"
        continue
      fi
      # A tool that could not do fewer files is not asked for more.
      skip=""
      for m in $sizes; do
        [ "$m" -lt "$n" ] && failed "$id" "$m" && skip=1
      done
      [ -n "$skip" ] && { echo "$id $n (failed with fewer files)" >>"$work/failures"; continue; }
      [ -n "$(figure "$id" "$n" 3)" ] || measure "$id" "$n" || true
    done
  done
  for what in "3 wall seconds" "4 CPU seconds" "5 peak MB"; do
    read -r column label <<<"$what"
    echo
    printf '  %-40s' "$label, by files"
    for n in $sizes; do printf ' %9s' "$n"; done
    echo
    for entry in $SCALING_ROWS; do
      id="${entry%%:*}"
      printf '  %-40s' "$(field "$(row_of "$id")" 4 | sed 's/^ *//')"
      for n in $sizes; do
        v=$(figure "$id" "$n" "$column")
        if [ -z "$v" ] && grep -q "^$id $n (" "$work/failures" 2>/dev/null; then
          printf ' %9s' "-"
        elif [ -z "$v" ]; then
          printf ' %9s' "failed"
        elif [ "$column" = 5 ]; then
          printf ' %9.1f' "$(awk -v v="$v" 'BEGIN { print v / 1024 }')"
        else
          printf ' %9.2f' "$v"
        fi
      done
      echo
    done
  done
fi

if [ -f "$work/failures" ]; then
  echo
  echo "Not timed (failed or printed wrongly):"
  sort -u "$work/failures" | sed 's/^/  /' | cut -c1-200
fi

# ---------------------------------------------------------------- the same bytes as before

if [ -n "$reference" ]; then
  echo
  echo "Printed bytes against the build in $reference (the same folder, so the same labels):"
  dir="$(folder_of "$set_count")"
  for r in "${ROWS[@]}"; do
    [ "$(field "$r" 3)" = pxr ] || continue
    id="$(field "$r" 1)"
    ours="$(output_name "$id" "$set_count")"
    [ -f "$ours" ] || continue
    read -r -a how <<<"$(field "$r" 5)"
    cp "$reference/PXR" "$dir/PXR"
    cp "$reference/res/nodelay/PXR.RES" "$dir/PXR.RES"
    if "${how[0]}" "$dir" "$ours.reference" "${how[@]:1}" >/dev/null 2>&1 &&
      cmp -s "$ours" "$ours.reference"; then
      echo "  $(field "$r" 4): identical ($(stat -c %s "$ours") bytes)"
    else
      echo "  $(field "$r" 4): DIFFERENT"
    fi
    cp "$build/PXR" "$dir/PXR"
    cp "$res" "$dir/PXR.RES"
  done
fi

# ---------------------------------------------------------------- the read-ahead

if [ "${BENCH_READ_AHEAD:-1}" != 0 ]; then
  echo
  PXR_BENCH_PHOTOS="$photos" "$source_dir/bench/read_ahead.sh" "$build" || echo "bench: the read-ahead table failed" >&2
fi

# ---------------------------------------------------------------- per-stage figures

[ "${BENCH_STAGES:-1}" = 0 ] && exit 0
echo
echo "Per-stage figures for one picture (micro-benchmarks in $build/bench)"
# A real photograph for the decode benchmark: the camera picture (5640 x 3172) of Debian's
# MATE backgrounds in the photo set.
photo="$(awk '$5 ~ /Elephants_5640x3172/ { print $1; exit }' "$photos/SOURCES.txt")"
photo="${photo:+$photos/$photo}"
[ -n "$photo" ] || echo "bench: the photo set has no 5640 x 3172 picture" >&2

stage_log="$work/stages"
: >"$stage_log"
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

# The photo look's table: area reduction against exact sampling, colour against grey.
if [ "${BENCH_LOOK:-1}" != 0 ]; then
  echo
  BENCH_RUNS="$runs" "$source_dir/bench/look.sh" "$build" "$photos"
fi
