#!/usr/bin/env bash
# lotsentryd's web page in Debian's Chromium, driven by chromium-driver and
# python3-selenium, against a lotsentry-site and a lotsentryd of its own. The screenshots
# (390 px and 1280 px wide) stay in BUILD/web-page/. Usage: scripts/test-web-page.sh BUILD
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out="$build/web-page"
rm -rf "$out"
mkdir -p "$out"
# Debian's python3 has python3-selenium; a python3 earlier on PATH may not.
exec /usr/bin/python3 tests/web/web_page_test.py "$build" "$out"
