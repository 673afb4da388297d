#!/usr/bin/env bash
# The window's end-to-end test: the real application under Xvfb + openbox, driven by
# WebKitWebDriver, inside a network namespace of its own with only loopback.
#
#   tests/e2e/window/run.sh [path/to/tarvelo-pro]     (default: build/release/tarvelo-pro)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
app=$(realpath "${1:-$here/../../../build/release/tarvelo-pro}")
export TARVELO_APP="$app"
exec timeout --kill-after=10 300 unshare -rn sh -c '
  ip link set lo up
  cd "$1"
  exec dbus-run-session -- python3 test_window.py
' sh "$here"
