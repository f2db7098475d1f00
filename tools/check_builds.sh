#!/usr/bin/env bash
# Builds the programs as a user or a packager would: a plain CMake Release build (warnings are
# not errors there) with GCC and with Clang. Fails when a build fails; lists the warnings
# each compiler gave (also those it reports inside library headers on our code's behalf).
#
#   tools/check_builds.sh [--all]     (--all builds every target, tests and tools too)
#
# Not part of `make test`: two more full builds cost several minutes on a small machine, and
# `make test` already builds with -Werror in RelWithDebInfo and in the sanitizer build.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
targets=(--target PXR PXRINSTL RESBOX pxr_res pxr_man)
[ "${1:-}" = "--all" ] && targets=()
status=0
for compiler in gcc clang; do
  case $compiler in
    gcc) cc=gcc cxx=g++ ;;
    clang) cc=clang cxx=clang++ ;;
  esac
  build="$source_dir/build-release-$compiler"
  mkdir -p "$build"
  log="$build/check_builds.log"
  echo "== Release with $compiler ($log)"
  if CC=$cc CXX=$cxx cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 &&
    cmake --build "$build" -j "${JOBS:-$(nproc)}" "${targets[@]}" >>"$log" 2>&1; then
    warnings=$(grep -E ': warning: ' "$log" | sort -u || true)
    if [ -n "$warnings" ]; then
      echo "built, with $(wc -l <<<"$warnings") distinct warnings:"
      echo "$warnings" | cut -c1-300
    else
      echo "built without warnings"
    fi
  else
    echo "FAILED: see $log"
    status=1
  fi
done
exit $status
