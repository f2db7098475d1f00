#!/usr/bin/env bash
# A build that fails says what happened (tools/build.sh, behind make): a compiler killed for
# lack of memory, an ordinary compile error, and a configuration that cannot be made each get
# their own last line, and the build's output is kept in build.log.
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
build="${PXR_SOURCE_DIR:?}/tools/build.sh"
# A compiler that is the real one, except for one file, on which it fails as $1 says.
fake_compiler() {
  cat >"$work/$1-c++" <<SCRIPT
#!/bin/sh
case "\$*" in
  *host_paper.cpp*)
    case "$1" in
      killed) echo "c++: fatal error: Killed signal terminated program cc1plus" >&2 ;;
      error) echo "host_paper.cpp:1:1: error: expected something" >&2 ;;
    esac
    exit 1 ;;
esac
exec c++ "\$@"
SCRIPT
  chmod +x "$work/$1-c++"
}

# run NAME EXPECTED_LAST_LINE_PART OPTIONS...
run() {
  local name="$1" want="$2" status=0
  shift 2
  "$build" "$work/$name" 2 "platform/host_paper.o" -DBUILD_TESTING=OFF "$@" \
    >"$work/$name.out" 2>"$work/$name.err" || status=$?
  [ "$status" = 1 ] || fail "$name: status $status"
  tail -1 "$work/$name.err" | grep -qF -- "$want" || fail "$name said: $(tail -3 "$work/$name.err")"
}

fake_compiler killed
run killed "the compiler was killed, most likely for lack of memory with 2 jobs at once. Run it again with fewer, e.g. make JOBS=2." \
  -DCMAKE_CXX_COMPILER="$work/killed-c++"
grep -q 'Killed signal' "$work/killed/build.log" || fail "the killed build's output was not kept"
fake_compiler error
run error "the first error is the first 'error:' line above" -DCMAKE_CXX_COMPILER="$work/error-c++"
run configure "configuring $work/configure failed" -DCMAKE_CXX_COMPILER="$work/no-such-compiler"
echo "build_failures: each failure says what happened"
