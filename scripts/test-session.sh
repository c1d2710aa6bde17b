#!/usr/bin/env bash
# Runs a command the way the tests expect the desktop: a throw-away HOME and XDG
# folders, a private session bus with an unlocked keyring, a null audio sink and the
# offscreen Qt platform. Usage: scripts/test-session.sh COMMAND [ARGS...]
set -euo pipefail

if [ -z "${LOTSENTRY_TEST_SESSION:-}" ]; then
  home=$(mktemp -d /tmp/lotsentry-test-home.XXXXXX)
  trap 'rm -rf "$home"' EXIT
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/run"
  chmod 700 "$home/run"
  printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$home/.asoundrc"
  export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
         XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
  export LOTSENTRY_TEST_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

# Inside the private bus: unlock a fresh keyring for the Secret Service.
if command -v gnome-keyring-daemon >/dev/null 2>&1; then
  eval "$(printf '%s' lotsentry-test | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
fi
"$@"
