#!/usr/bin/env bash
# Runs Clang's thread-safety analysis (platform/thread_safety.h) over every source file that
# uses the annotations, and shows that it is awake: a planted file that reads a guarded field
# and calls a function that requires the lock, neither with the lock held, must be refused.
# The Clang builds of the project check the same as they compile; this one runs on every
# build, whatever the compiler. Exit 77 (skipped) without clang++.
# Usage: check_thread_safety.sh [source dir]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
command -v clang++ >/dev/null || { echo "thread safety: clang++ is not installed" >&2; exit 77; }
check() { clang++ -std=c++20 -fsyntax-only -Wthread-safety -Werror=thread-safety -I . "$@"; }

mapfile -t sources < <(grep -rlE 'PXR_(GUARDED_BY|REQUIRES)|MutexLock' --include='*.cpp' \
                         platform common module_api modules pxr instl resbox | sort)
status=0
for source in "${sources[@]}"; do
  check "$source" || status=1
done

planted=$(mktemp --suffix=.cpp)
trap 'rm -f "$planted"' EXIT
cat >"$planted" <<'CPP'
#include "pxr/print/read_ahead_plan.h"
namespace pxr::read_ahead {
bool planted_read(Plan& plan) { return plan.ending; }
Stage planted_call(Plan& plan, Picture& p) { return plan.stage(p); }
}  // namespace pxr::read_ahead
CPP
if out=$(check "$planted" 2>&1); then
  echo "thread safety: the planted accesses without the lock were not refused" >&2
  status=1
elif ! grep -q "reading variable 'ending' requires holding mutex" <<<"$out" ||
     ! grep -q "calling function 'stage' requires holding mutex" <<<"$out"; then
  echo "thread safety: the planted accesses were refused for another reason:" >&2
  echo "$out" >&2
  status=1
fi
[ $status -eq 0 ] && echo "thread safety: ${#sources[@]} files hold their locks as annotated"
exit $status
