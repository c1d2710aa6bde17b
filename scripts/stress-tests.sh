#!/usr/bin/env bash
# Looks for tests that fail only now and then: builds the normal and the ASan + UBSan trees
# as scripts/test.sh does, runs the whole ctest suite ROUNDS times in each (default 3) with
# twice as many jobs as this process may use cores, and lists every test that failed at
# least once, with how often. Extra arguments go to ctest (-R PATTERN to stress a few).
# A tool for finding flaky tests, not a stage of scripts/test.sh. On two cores:
#   taskset -c 0,1 scripts/stress-tests.sh
# Exits 1 when any test failed, 2 when a build failed. The failing output of every round
# is kept in stress-logs/ (or $LOTSENTRY_STRESS_LOGS).
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=3
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
  rounds=$1
  shift
fi
cores=$(nproc)
jobs=$((2 * cores))
build_jobs=${LOTSENTRY_BUILD_JOBS:-$cores}
logs=${LOTSENTRY_STRESS_LOGS:-stress-logs}
mkdir -p "$logs"
failures="$logs/failures.txt"
: > "$failures"

# A build's output goes to its log, shown only when it fails.
build_tree() {
  local tree=$1 log="$logs/build-$1.log"
  shift
  echo "== build $tree"
  if ! { cmake -S . -B "$tree" -G Ninja "$@" && cmake --build "$tree" -j "$build_jobs"; } \
      > "$log" 2>&1; then
    tail -n 40 "$log"
    echo "== the build of $tree failed (all of it in $log)"
    exit 2
  fi
  rm -f "$log"
}
build_tree build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTSENTRY_WERROR=ON
build_tree build-asan -DCMAKE_BUILD_TYPE=Debug -DLOTSENTRY_SANITIZE=ON -DLOTSENTRY_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++

# One round: the whole suite in tree $1 with timeout $2; each failed test's name goes to
# the failures list, tagged with the tree.
run_round() {
  local tree=$1 timeout=$2 round=$3 wrapper=()
  local log="$logs/$tree-round-$round.log"
  local failed_list="$tree/Testing/Temporary/LastTestsFailed.log"
  if [ "$tree" = build-asan ]; then
    wrapper=(scripts/with-sanitizer-options.sh)
  fi
  rm -f "$failed_list"
  local started=$SECONDS
  if "${wrapper[@]}" scripts/test-session.sh ctest --test-dir "$tree" --output-on-failure \
      -j "$jobs" --timeout "$timeout" "$@" > "$log" 2>&1; then
    echo "   $tree round $round: passed in $((SECONDS - started)) s"
    rm -f "$log"
    return
  fi
  echo "   $tree round $round: failures in $((SECONDS - started)) s (output in $log)"
  if [ -f "$failed_list" ]; then
    # Lines are "NUMBER:NAME".
    sed -e 's/^[0-9]*://' -e "s|^|$tree: |" "$failed_list" >> "$failures"
  else
    echo "$tree: (the run itself failed, see $log)" >> "$failures"
  fi
}

started=$SECONDS
for round in $(seq 1 "$rounds"); do
  echo "== round $round of $rounds, $jobs jobs on $cores cores"
  run_round build 600 "$round" "$@"
  run_round build-asan 900 "$round" "$@"
done

echo "== $rounds rounds in $((SECONDS - started)) s"
if [ ! -s "$failures" ]; then
  echo "== no test failed"
  exit 0
fi
echo "== tests that failed (count, tree: test):"
sort "$failures" | uniq -c | sort -rn
exit 1
