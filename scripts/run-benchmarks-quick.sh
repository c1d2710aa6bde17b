#!/usr/bin/env bash
# One quick run of every benchmark program of a build, so that none of them rots.
# Usage: scripts/run-benchmarks-quick.sh BUILD_DIR (run inside scripts/test-session.sh)
set -euo pipefail
build=${1:-build}
for b in "$build"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "-- $b"
  "$b" --benchmark_min_time=0.05 >/dev/null
done
