#!/usr/bin/env bash
# The window at rest: CPU of the app's processes against a blank page in the bare
# window and against the same page with its motion held still (web/dist, as the build
# leaves it), under Xvfb, in a network namespace of its own.
#
#   bench/window_gtk/idle.sh [BUILD_DIR] [SECONDS] [SETTLE_SECONDS] [--old-page DIR] [--other-app APP]
#   (default: build/release, 30, 15; see idle.py for the two comparisons)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build/release}")
seconds=${2:-30}
settle=${3:-15}
shift $(($# < 3 ? $# : 3))
exec timeout --kill-after=10 2700 "$here/../../tools/netns.sh" \
  dbus-run-session -- python3 "$here/idle.py" "$build/tarvelo-pro" "$build/bench_window_bare" "$build/fake-nas" "$here/../../web/dist" "$seconds" "$settle" "$@"
