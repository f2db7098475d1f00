#!/usr/bin/env bash
# The number of compile jobs a build may run at once: one per processor, but no more than the
# memory available now holds at 2 GiB a job (a test file with GoogleMock takes over 1 GiB to
# compile, and a compiler killed for lack of memory stops the build); at least 1.
set -euo pipefail
cores=$(nproc 2>/dev/null || echo 1)
available_kb=$(sed -n 's/^MemAvailable: *\([0-9]*\) kB$/\1/p' /proc/meminfo 2>/dev/null || true)
jobs=$cores
if [ -n "$available_kb" ]; then
  by_memory=$((available_kb / (2 * 1024 * 1024)))
  [ "$by_memory" -ge "$jobs" ] || jobs=$by_memory
fi
[ "$jobs" -ge 1 ] || jobs=1
echo "$jobs"
