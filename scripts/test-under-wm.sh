#!/usr/bin/env bash
# Runs a command on a virtual X display (Xvfb) under a real window manager (openbox),
# with Qt on X11: there the system move on a press, focus and Escape behave as on a
# desktop, unlike on the offscreen platform of the other tests.
# Usage: scripts/test-under-wm.sh COMMAND [ARGS...] (inside scripts/test-session.sh)
set -euo pipefail

if [ -z "${LOTSENTRY_UNDER_WM:-}" ]; then
  export LOTSENTRY_UNDER_WM=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true' EXIT
# openbox has the screen once it names itself on the root window.
ready=""
for _ in $(seq 1 300); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    ready=1
    break
  fi
  kill -0 "$wm" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$ready" ]; then
  echo "test-under-wm.sh: openbox did not start" >&2
  exit 1
fi
QT_QPA_PLATFORM=xcb "$@"
