#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: the normal build,
# the ASan/UBSan build, the fuzz targets for a bounded time each, and one quick run of
# every benchmark so that none of them rots.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each stage says how long it took, and the stage a failure stopped in is named, so that
# a slow or a failing stage can be seen in the output.
suite_started=$SECONDS
stage_name=""
stage_started=$SECONDS
end_stage() {
  if [ -n "$stage_name" ]; then
    echo "== $stage_name: $((SECONDS - stage_started)) s"
  fi
}
stage() {
  end_stage
  stage_name=$1
  stage_started=$SECONDS
  echo "== $stage_name"
}
on_exit() {
  local status=$?
  if [ "$status" -ne 0 ] && [ -n "$stage_name" ]; then
    end_stage
    echo "== failed in: $stage_name"
  fi
}
trap on_exit EXIT

stage "dependencies"
./scripts/install-deps.sh

stage "format"
scripts/check-format.sh

jobs=$(nproc)
fuzz_seconds=${LOTSENTRY_FUZZ_SECONDS:-20}

stage "build (release with tests)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTSENTRY_WERROR=ON
cmake --build build -j "$jobs"
stage "tests"
scripts/test-session.sh ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
# ctest gives every test a process of its own; run the fast programs whole as well, in a
# shuffled order, so that state one test leaves behind cannot hide (any program may be run
# so by hand: --gtest_shuffle, and --gtest_repeat=N for more orders).
stage "fast test programs whole, shuffled"
for program in parse/test_parse core/test_core net/test_net site/test_site \
               controls/test_controls windows/test_windows; do
  scripts/test-session.sh "build/tests/$program" --gtest_shuffle --gtest_brief=1
done

# The offscreen platform has no window manager: the main window's own flows (the drag's
# system move, a double-click, the bid dialog's Enter and Escape, a message box) once more
# on a real X display under openbox, driven by real input.
stage "the main window under a window manager (openbox on Xvfb)"
scripts/test-session.sh scripts/test-under-wm.sh build/tests/wm/test_under_window_manager

# lotsentryd's web page as a buyer uses it, in Debian's Chromium: sign in, add, snipe,
# watch it win; screenshots at 390 and 1280 px wide stay in build/web-page/.
stage "the web page in Chromium"
scripts/test-session.sh scripts/test-web-page.sh build

stage "Debian package and lintian"
scripts/check-package.sh build

stage "build (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOTSENTRY_SANITIZE=ON \
  -DLOTSENTRY_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-asan -j "$jobs"
stage "tests under ASan + UBSan"
scripts/with-sanitizer-options.sh scripts/test-session.sh ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

stage "fuzz targets (${fuzz_seconds}s each)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTSENTRY_FUZZ=ON \
  -DLOTSENTRY_WERROR=ON -DLOTSENTRY_GUI=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "$jobs"
scripts/run-fuzzers.sh build-fuzz "$fuzz_seconds"

stage "build (the README's install commands, Release, warnings as errors)"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOTSENTRY_TESTS=OFF \
  -DLOTSENTRY_BENCH=OFF -DLOTSENTRY_WERROR=ON
cmake --build build-release -j "$jobs"
staging=$(mktemp -d)
cmake --install build-release --prefix "$staging" >/dev/null
test -x "$staging/bin/lotsentry" && test -x "$staging/bin/lotsentry-site"
rm -rf "$staging"

stage "benchmarks (one quick run)"
scripts/test-session.sh scripts/run-benchmarks-quick.sh build
end_stage
stage_name=""
echo "== all tests passed in $((SECONDS - suite_started)) s"
