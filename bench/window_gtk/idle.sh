#!/usr/bin/env bash
# The window at rest: CPU of the app's processes against a blank page in the bare
# window, under Xvfb, in a network namespace of its own.
#
#   bench/window_gtk/idle.sh [BUILD_DIR] [SECONDS] [SETTLE_SECONDS]   (default: build/release, 30, 10)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build/release}")
seconds=${2:-30}
settle=${3:-10}
exec timeout --kill-after=10 1200 unshare -rn sh -c '
  ip link set lo up
  exec dbus-run-session -- python3 "$1/idle.py" "$2/tarvelo-pro" "$2/bench_window_bare" "$2/fake-nas" "$3" "$4"
' sh "$here" "$build" "$seconds" "$settle"
