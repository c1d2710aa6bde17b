#!/usr/bin/env bash
# Builds the Debian package from a build folder and runs lintian on it: any error fails,
# warnings are shown; then validates the AppStream metainfo. Usage: scripts/check-package.sh [BUILD_DIR] (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

rm -f "$build"/lotsentry_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/lotsentry_*.deb)
echo "== $deb"
dpkg-deb --field "$deb" Package Version Maintainer Depends Recommends
lintian --fail-on error --info "$deb"
# The software centres' entry, as installed. No downloads: the package is checked where
# the screenshot's web address may not be reachable.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/org.lotsentry.lotsentry.metainfo.xml
