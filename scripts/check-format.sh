#!/usr/bin/env bash
# Fails when a C++ source is not in the project's .clang-format style. Fix with:
#   scripts/check-format.sh --fix
set -euo pipefail
cd "$(dirname "$0")/.."

mode=(--dry-run --Werror)
if [ "${1:-}" = "--fix" ]; then mode=(-i); fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format "${mode[@]}"
else
  find . \( -path './build*' -o -path './.git' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 -r clang-format "${mode[@]}"
fi
