#!/usr/bin/env bash
# Window benchmarks under Xvfb in a network namespace of their own.
#
#   bench/window_gtk/run.sh [BUILD_DIR] [ROUNDS]     (default: build/release, 5)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build/release}")
rounds=${2:-5}
dist=$(realpath "$here/../../web/dist")
exec timeout --kill-after=10 1200 unshare -rn sh -c '
  ip link set lo up
  exec dbus-run-session -- python3 "$1/measure.py" "$2/tarvelo-pro" "$2/bench_window_bare" "$3" "$4"
' sh "$here" "$build" "$dist" "$rounds"
