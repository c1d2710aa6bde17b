#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a bounded time, starting from its kept
# corpus (fuzz/corpus/NAME) and replaying its regression inputs (fuzz/regressions/NAME).
# Usage: scripts/run-fuzzers.sh BUILD_DIR SECONDS
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-20}
top=$(cd "$(dirname "$0")/.." && pwd)
status=0
for target in "$build"/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus="$top/fuzz/corpus/$name"
  regressions="$top/fuzz/regressions/$name"
  mkdir -p "$corpus"
  work=$(mktemp -d)
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    "$target" -runs=0 "$regressions"/* >/dev/null 2>&1 || { echo "regression input fails: $name"; status=1; }
  fi
  echo "-- $name"
  if ! "$target" -max_total_time="$seconds" -max_len=60000 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$work/" "$work" "$corpus" >"$work/log" 2>&1; then
    tail -n 40 "$work/log"
    echo "crash input kept in $work"
    status=1
  fi
done
exit $status
