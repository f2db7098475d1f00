#!/usr/bin/env bash
# The conventional options of the three programs, from a shell as a script would use them,
# and PXR started without a terminal: it says so on standard error before writing anything.
set -euo pipefail
build="${PXR_BUILD_DIR:?}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$build/PXR" "$build/PXR.RES" .
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# run NAME STATUS PROGRAM ARGS...: the program's standard output in out, standard error in err.
run() {
  local name="$1" want="$2" status=0
  shift 2
  "$@" </dev/null >out 2>err || status=$?
  [ "$status" = "$want" ] || fail "$name ended with status $status, not $want: $(cat err)"
}

for option in --help -h; do
  run "PXR $option" 0 ./PXR /HLJ "$option"
  head -1 out | grep -qx 'Usage: PXR \[/SWITCH\]\.\.\.' || fail "PXR $option: $(head -3 out)"
  for name in /LP1 /PSC /HLJ /MON --version PXR_LPT1 PXR_PAPER PXR_THREADS PXR_MEMORY_MB PXR_EXIF TEMP; do
    grep -qF -- "$name" out || fail "PXR $option does not name $name"
  done
  [ ! -s err ] || fail "PXR $option wrote on standard error: $(cat err)"
  ! grep -q $'\e' out || fail "PXR $option wrote escape sequences"
done
run "PXR --version" 0 ./PXR --version
[ "$(cat out)" = "PXR 3.0" ] || fail "PXR --version: $(cat out)"
run "PXR --colour" 2 ./PXR --colour
[ ! -s out ] || fail "an unknown option wrote on standard output: $(cat out)"
[ "$(cat err)" = "PXR: unknown option --colour (PXR --help lists the options)" ] ||
  fail "unknown option: $(cat err)"

run "RESBOX --help" 0 "$build/RESBOX" --help
head -1 out | grep -q '^Usage: RESBOX FILE' || fail "RESBOX --help: $(head -3 out)"
grep -qF '/E /FOUT' out || fail "RESBOX --help does not name /E"
run "RESBOX --version" 0 "$build/RESBOX" --version
[ "$(cat out)" = "RESBOX 3.0" ] || fail "RESBOX --version: $(cat out)"
run "PXRINSTL --help" 0 "$build/PXRINSTL" --help
head -1 out | grep -qx 'Usage: PXRINSTL' || fail "PXRINSTL --help: $(head -3 out)"
grep -qF '~/.local/bin/PXR' out || fail "PXRINSTL --help does not name the personal copy"
run "PXRINSTL --bogus" 2 "$build/PXRINSTL" --bogus
grep -qF 'unknown option --bogus' err || fail "PXRINSTL --bogus: $(cat err)"

# Without a terminal: from /dev/null into a file, and through a pipe.
message='PXR: the file selector needs a terminal, and standard input or output is not one.
PXR: --print FILE... prints a catalogue without one (PXR --help says more).'
run "PXR without a terminal" 1 env TERM=xterm ./PXR /HLJ
[ ! -s out ] || fail "PXR without a terminal wrote $(od -c out | head -3)"
[ "$(cat err)" = "$message" ] || fail "PXR without a terminal said: $(cat err)"
status=0
piped=$(echo | TERM=xterm ./PXR 2>err) || status=$?
[ "$status" = 1 ] && [ -z "$piped" ] || fail "PXR in a pipe: status $status, output '$piped'"
grep -qxF "$message" err || fail "PXR in a pipe said: $(cat err)"
# The summary needs no terminal either.
run "PXR ?" 0 ./PXR '?'
grep -q '^Pixorel command line parameter overrides:' out || fail "PXR ?: $(head -2 out)"
echo "cli_options: all checks passed"
