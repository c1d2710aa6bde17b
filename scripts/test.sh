#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test: the normal build,
# the ASan/UBSan build, the fuzz targets for a bounded time each, and one quick run of
# every benchmark so that none of them rots.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

echo "== format"
scripts/check-format.sh

jobs=$(nproc)
fuzz_seconds=${LOTSENTRY_FUZZ_SECONDS:-20}

echo "== build (release with tests)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTSENTRY_WERROR=ON
cmake --build build -j "$jobs"
echo "== tests"
scripts/test-session.sh ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
# ctest gives every test a process of its own; run the fast programs whole as well, in a
# shuffled order, so that state one test leaves behind cannot hide (any program may be run
# so by hand: --gtest_shuffle, and --gtest_repeat=N for more orders).
echo "== fast test programs whole, shuffled"
for program in parse/test_parse core/test_core net/test_net site/test_site \
               controls/test_controls windows/test_windows; do
  scripts/test-session.sh "build/tests/$program" --gtest_shuffle --gtest_brief=1
done

echo "== Debian package and lintian"
scripts/check-package.sh build

echo "== build (ASan + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLOTSENTRY_SANITIZE=ON \
  -DLOTSENTRY_WERROR=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-asan -j "$jobs"
echo "== tests under ASan + UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp" \
  scripts/test-session.sh ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 900

echo "== fuzz targets (${fuzz_seconds}s each)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLOTSENTRY_FUZZ=ON \
  -DLOTSENTRY_WERROR=ON -DLOTSENTRY_GUI=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-fuzz -j "$jobs"
scripts/run-fuzzers.sh build-fuzz "$fuzz_seconds"

echo "== build (the README's install commands, Release, warnings as errors)"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOTSENTRY_TESTS=OFF \
  -DLOTSENTRY_BENCH=OFF -DLOTSENTRY_WERROR=ON
cmake --build build-release -j "$jobs"
staging=$(mktemp -d)
cmake --install build-release --prefix "$staging" >/dev/null
test -x "$staging/bin/lotsentry" && test -x "$staging/bin/lotsentry-site"
rm -rf "$staging"

echo "== benchmarks (one quick run)"
scripts/test-session.sh scripts/run-benchmarks-quick.sh build
echo "== all tests passed"
