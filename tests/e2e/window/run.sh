#!/usr/bin/env bash
# The window's end-to-end tests: the real application under Xvfb + openbox (xfwm4 with
# its compositor for the shadow's test), driven by
# WebKitWebDriver, inside a network namespace of its own with only loopback. Each test
# file runs on a desktop of its own; the demo device (fake-nas) is found beside the app.
#
#   tests/e2e/window/run.sh [path/to/tarvelo-pro] [test_file.py ...]
#       (default: build/release/tarvelo-pro, every test file named below; the whole run
#       ends after TARVELO_WINDOW_TIMEOUT seconds, 600 by default)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
app=$(realpath "${1:-$here/../../../build/release/tarvelo-pro}")
shift $(($# > 0 ? 1 : 0))
files=("$@")
((${#files[@]})) || files=(test_desktop.py test_window.py test_shadow.py test_playback.py test_streams.py test_stream_gaps.py test_player_keys.py test_media.py test_photos.py test_downloads.py test_admin.py test_views.py)
export TARVELO_APP="$app"
exec timeout --kill-after=10 "${TARVELO_WINDOW_TIMEOUT:-600}" unshare -rn sh -c '
  ip link set lo up
  cd "$1"; shift
  status=0
  for file in "$@"; do
    echo "== $file"
    dbus-run-session -- python3 "$file" || status=1
  done
  exit $status
' sh "$here" "${files[@]}"
