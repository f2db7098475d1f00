#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer in build-fuzz and runs each for a bounded
# time (FUZZ_SECONDS, 30 by default), starting from the seed files of tests/images/seeds and
# tests/fuzz/seeds (a folder named after the target).
# A crash leaves its input in build-fuzz/findings and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPXR_FUZZ=ON -DPXR_WERROR=ON >/dev/null
targets=$(find . -name '*_fuzz.cpp' -not -path './build*' -exec basename {} .cpp \;)
# shellcheck disable=SC2086
cmake --build "$build" -j "${JOBS:-4}" --target $targets
mkdir -p "$build/findings" "$build/corpus"
status=0
for target in "$build"/fuzz/*_fuzz; do
  name="$(basename "$target")"
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  for dir in tests/images/seeds tests/fuzz/seeds; do
    [ -d "$dir/$name" ] && seeds+=("$dir/$name")
  done
  echo "== $name ($seconds s)"
  if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/findings/$name-" "$corpus" "${seeds[@]}" 2>"$build/$name.log"; then
    echo "$name: failure, see $build/$name.log and $build/findings" >&2
    status=1
  fi
  tail -n 1 "$build/$name.log"
done
exit $status
