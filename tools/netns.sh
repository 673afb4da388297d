#!/usr/bin/env bash
# Runs a command inside a network namespace of its own that has only loopback.
# Every run of the app, of tarvelo-host, of the fake devices and of the browser tests
# goes through here, so that no test traffic can leave the machine.
set -euo pipefail
if [ "${TARVELO_IN_NETNS:-}" = 1 ]; then
  exec "$@"
fi
exec unshare -rn env TARVELO_IN_NETNS=1 bash -c 'ip link set lo up && exec "$@"' netns "$@"
