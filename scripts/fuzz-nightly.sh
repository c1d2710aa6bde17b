#!/usr/bin/env bash
# The nightly fuzz run: builds the fuzz targets, replays each one's kept crash inputs,
# runs each for a long time (an hour by default) from its kept corpus, and merges the new
# inputs that reach new code back into fuzz/corpus/<target>/ (libFuzzer -merge=1), so the
# next run, and the short run of scripts/test.sh, start from them.
#
# Usage: scripts/fuzz-nightly.sh [SECONDS_PER_TARGET] [TARGET...]
#   LOTSENTRY_FUZZ_BUILD  build directory (default build-fuzz)
#   LOTSENTRY_FUZZ_JOBS   parallel fuzzing processes per target (default: nproc)
#   LOTSENTRY_FUZZ_MAX_LEN  longest input tried (default 60000, a whole item page)
# A crash, leak or time-out input is copied to fuzz/findings/<target>/; the script then
# ends with status 1 after running the other targets. Add a fixed input to
# fuzz/regressions/<target>/ so that every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

seconds=${1:-3600}
shift || true
build=${LOTSENTRY_FUZZ_BUILD:-build-fuzz}
jobs=${LOTSENTRY_FUZZ_JOBS:-$(nproc)}
max_len=${LOTSENTRY_FUZZ_MAX_LEN:-60000}

echo "== building the fuzz targets in $build"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTSENTRY_FUZZ=ON \
  -DLOTSENTRY_GUI=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=()
if [ $# -gt 0 ]; then
  for name in "$@"; do targets+=("$build/fuzz/$name"); done
else
  for t in "$build"/fuzz/fuzz_*; do [ -x "$t" ] && targets+=("$t"); done
fi

status=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  [ -x "$target" ] || { echo "no such fuzz target: $name" >&2; status=1; continue; }
  target=$(readlink -f "$target")
  corpus="$top/fuzz/corpus/$name"
  regressions="$top/fuzz/regressions/$name"
  findings="$top/fuzz/findings/$name"
  mkdir -p "$corpus"
  work=$(mktemp -d "/tmp/lotsentry-fuzz-$name.XXXXXX")
  mkdir -p "$work/new" "$work/artifacts"

  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    if ! "$target" -runs=0 "$regressions"/* >"$work/regressions.log" 2>&1; then
      echo "!! $name: a kept regression input fails again"
      tail -n 30 "$work/regressions.log"
      status=1
    fi
  fi

  before=$(find "$corpus" -type f | wc -l)
  echo "== $name: ${seconds}s on $jobs processes, $before inputs in the corpus"
  # New inputs go to a scratch folder first; the kept corpus only takes what -merge keeps.
  set +e
  # From the scratch folder: with -jobs each process logs to fuzz-N.log where it runs.
  (cd "$work" && "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -jobs="$jobs" -workers="$jobs" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/new" "$corpus" >"$work/fuzz.log" 2>&1)
  result=$?
  set -e

  "$target" -merge=1 -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
    "$corpus" "$work/new" >"$work/merge.log" 2>&1 || echo "!! $name: merge failed, see $work/merge.log"
  after=$(find "$corpus" -type f | wc -l)
  echo "   corpus $before -> $after inputs"

  if [ -n "$(ls -A "$work/artifacts")" ] || [ "$result" -ne 0 ]; then
    mkdir -p "$findings"
    cp "$work/artifacts"/* "$findings/" 2>/dev/null || true
    echo "!! $name found a problem (status $result); inputs in $findings, logs in $work"
    grep -h -A 20 "ERROR: \|==ERROR\|SUMMARY" "$work"/*.log | head -n 60 || true
    status=1
  else
    rm -rf "$work"
  fi
done
exit $status
