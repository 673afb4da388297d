#!/usr/bin/env bash
# Builds the page and runs its browser tests with Debian's chromium, inside a
# network namespace of its own that has only loopback. Extra arguments go to
# the test runner (e.g. a file name or --grep).
#
# TARVELO_HOST_BIN names the tarvelo-host binary of the real-core smoke test
# (default build/release/tarvelo-host; the test is skipped when it is absent).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/web"

if [ ! -d node_modules ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
# The suite builds the page itself (into a folder of its own) in its global setup.

export TARVELO_HOST_BIN="${TARVELO_HOST_BIN:-$root/build/release/tarvelo-host}"
export CHROMIUM_BIN="${CHROMIUM_BIN:-/usr/bin/chromium}"
if [ ! -x "$CHROMIUM_BIN" ]; then
  echo "browser-tests: $CHROMIUM_BIN is missing (install Debian's chromium: tools/setup.sh)" >&2
  exit 1
fi

if [ "${TARVELO_IN_NETNS:-}" = 1 ]; then
  exec npx --no-install playwright test "$@"
fi
exec unshare -rn env TARVELO_IN_NETNS=1 sh -c 'ip link set lo up && exec npx --no-install playwright test "$@"' browser-tests "$@"
