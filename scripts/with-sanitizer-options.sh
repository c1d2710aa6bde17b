#!/usr/bin/env bash
# Runs a command with the ASan, UBSan and LSan options of the sanitizer build's test runs:
# every finding stops the test, leaks included, with the known leaks of system libraries
# suppressed. Usage: scripts/with-sanitizer-options.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions="$here/lsan.supp"
exec "$@"
