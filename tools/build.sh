#!/usr/bin/env bash
# Configures and builds one build folder, and says what happened when that fails.
#
#   tools/build.sh DIR JOBS "TARGET..." [CMAKE_OPTION...]   ("" for every target)
#
# The compiler's messages are shown as they come and kept in DIR/build.log.
set -uo pipefail
dir="$1" jobs="$2" targets="$3"
shift 3
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$dir"

if ! cmake -S "$source_dir" -B "$dir" "$@" >"$dir/configure.log" 2>&1; then
  cat "$dir/configure.log" >&2
  echo "make: configuring $dir failed (above; kept in $dir/configure.log). A library or tool" \
    "that it names may be missing: tools/install_deps.sh installs them." >&2
  exit 1
fi
target_options=()
for target in $targets; do
  target_options+=(--target "$target")
done
cmake --build "$dir" -j "$jobs" "${target_options[@]}" 2>&1 | tee "$dir/build.log"
[ "${PIPESTATUS[0]}" = 0 ] && exit 0

if grep -qE 'Killed signal terminated program|fatal error: Killed|virtual memory exhausted|out of memory allocating' "$dir/build.log"; then
  echo "make: building $dir failed: the compiler was killed, most likely for lack of memory" \
    "with $jobs jobs at once. Run it again with fewer, e.g. make JOBS=2." >&2
elif grep -q 'No space left on device' "$dir/build.log"; then
  echo "make: building $dir failed: the disk is full (df -h $dir)." >&2
else
  echo "make: building $dir failed; the first error is the first 'error:' line above" \
    "(the whole output is kept in $dir/build.log)." >&2
fi
exit 1
