#!/usr/bin/env bash
# The demo: installs what is missing, builds the two programs, starts the sandbox
# auction site with its demo catalogue on a free loopback port, and starts lotsentry in
# ./demo/ watching the demo auctions as the demo user. Quitting lotsentry stops the site.
# It prints the site's address and admin token (LOTSENTRY_DEMO_TOKEN sets it) with a
# command that makes an auction ending in two minutes.
#
# The demo user's password is public (it only exists on this sandbox site), so demo/ls.cfg
# carries it on an old-style kind-3 line: that works without a keyring. lotsentry reads
# the line, keeps the password in the keyring when one is there, and never writes the
# line again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

demo_user=sniper
demo_password=${LOTSENTRY_DEMO_PASSWORD:-demopass}
admin_token=${LOTSENTRY_DEMO_TOKEN:-demo-$$-$RANDOM$RANDOM}
build=${LOTSENTRY_DEMO_BUILD:-$root/build-demo}
demo=$root/demo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "demo.sh: no display found (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
  echo "Run it inside a desktop session, or under a virtual one: xvfb-run -a ./scripts/demo.sh" >&2
  exit 1
fi

echo "== installing what is missing"
./scripts/install-deps.sh

echo "== building lotsentry and lotsentry-site (Release)"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLOTSENTRY_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target lotsentry lotsentry-site

mkdir -p "$demo"
site_out=$(mktemp /tmp/lotsentry-demo-site.XXXXXX)
site_pid=""
stop_site() {
  if [ -n "$site_pid" ] && kill -0 "$site_pid" 2>/dev/null; then
    kill "$site_pid" 2>/dev/null || true
    wait "$site_pid" 2>/dev/null || true
  fi
  rm -f "$site_out"
}
trap stop_site EXIT
trap 'exit 130' INT TERM

echo "== starting the sandbox auction site"
"$build/site/lotsentry-site" --listen 127.0.0.1:0 --seed demo --admin-token "$admin_token" \
  --demo-password "$demo_password" --quiet >"$site_out" 2>"$demo/site.log" &
site_pid=$!

address=""
for _ in $(seq 1 100); do
  line=$(head -n 1 "$site_out" 2>/dev/null || true)
  case "$line" in
    "listening on "*) address=${line#listening on }; break ;;
  esac
  kill -0 "$site_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$address" ]; then
  echo "demo.sh: the site did not start; see $demo/site.log" >&2
  exit 1
fi
echo "   site at http://$address/ (demo user: $demo_user / password: $demo_password)"
echo "   admin interface: http://$address/admin/ with the token $admin_token"
echo "   (LOTSENTRY_DEMO_TOKEN chooses the token; site/README.md lists every admin path)"
echo "   An auction that ends in two minutes (its item number is in the answer; add it"
echo "   with the add button, the second one, or: cd $demo && $build/app/lotsentry --add NUMBER):"
echo "     curl -H 'X-Admin-Token: $admin_token' -d '{\"title\": \"Two-minute lot\"," \
  "\"seller\": \"oldclocks\", \"first_bid\": \"5.00\", \"ends_in\": 120}'" \
  "http://$address/admin/items/create"

printf 'primary %s\nsecondary %s\nhost %s\n' "$address" "$address" "$address" >"$demo/site.cfg"

# The password as an old-style kind-3 line: every byte raised by 3.
shifted=""
for ((i = 0; i < ${#demo_password}; i++)); do
  code=$(printf '%d' "'${demo_password:i:1}")
  shifted+=$(printf "\\$(printf '%03o' $((code + 3)))")
done

# Every demo auction joins the watch list; the start-up pass reads their pages.
items=$(curl -fsS -H "X-Admin-Token: $admin_token" "http://$address/admin/items" |
  grep -o '"item": *"[0-9]\{8,9\}"' | grep -o '[0-9]\{8,9\}' | awk '!seen[$0]++' | head -n 100)
{
  # rows, notify, track listings, track bids, delete when over, check on start-up,
  # snipe offset, clock synchronised, clock offset
  printf '1 12 1 1 1 0 1 25 0 0\r\n'
  printf '2 %s\r\n' "$demo_user"
  printf '3 %s\r\n' "$shifted"
  for item in $items; do
    printf '5 %s\t\r\n6 0 0 0\r\n' "$item"
  done
} >"$demo/ls.cfg"
chmod 600 "$demo/ls.cfg"

echo "== starting lotsentry in $demo (quit it to stop the site)"
cd "$demo"
status=0
"$build/app/lotsentry" || status=$?
exit "$status"
