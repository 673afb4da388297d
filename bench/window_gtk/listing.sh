#!/usr/bin/env bash
# A 2,000-entry folder listing through the window's bridge against tarvelo-host and a
# direct request, in one run, under Xvfb, in a network namespace of its own.
#
#   bench/window_gtk/listing.sh [BUILD_DIR] [ROUNDS]   (default: build/release, 100)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build/release}")
rounds=${2:-100}
exec timeout --kill-after=10 1200 "$here/../../tools/netns.sh" \
  dbus-run-session -- python3 "$here/listing.py" "$build/tarvelo-pro" "$build/fake-nas" "$build/bench_file_station_list" "$rounds"
