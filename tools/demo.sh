#!/usr/bin/env bash
# Starts the demo: the fake DSM device with its demo accounts on 127.0.0.1:5001
# (HTTPS, self-signed) and 127.0.0.1:5000 (HTTP), and the app beside it. Both run in a
# network namespace of their own that has loopback only, so nothing leaves the machine.
#
#   tools/demo.sh              the app and the demo device
#   tools/demo.sh --fake-only  only the demo device (stop it with Ctrl+C)
#   tools/demo.sh --log-requests   the device prints the API and method of each request
#   tools/demo.sh -- ARGS      passes ARGS to the app
#
# The app's own data goes to build/demo-home (or $TARVELO_DEMO_HOME), away from your
# real profile. Without a usable display the demo runs on a virtual one (Xvfb with
# openbox) and says which.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

fake_only=0
log_requests=
app_args=()
while (($#)); do
  case "$1" in
    --fake-only) fake_only=1 ;;
    --log-requests) log_requests=1 ;;
    --) shift; app_args=("$@"); break ;;
    *) echo "usage: tools/demo.sh [--fake-only] [--log-requests] [-- app arguments]" >&2; exit 2 ;;
  esac
  shift
done

app=${TARVELO_APP_BIN:-build/release/tarvelo-pro}
fake=${TARVELO_FAKE_NAS_BIN:-build/release/fake-nas}
needed=("$fake")
((fake_only)) || needed+=("$app")
for binary in "${needed[@]}"; do
  if [ ! -x "$binary" ]; then
    [ -f build/release/build.ninja ] || cmake --preset release >/dev/null
    cmake --build --preset release -j "$(nproc)"
    break
  fi
done
for binary in "${needed[@]}"; do
  [ -x "$binary" ] || { echo "demo: $binary was not built" >&2; exit 1; }
done

# Everything below runs inside the namespace.
inside() {
  set -euo pipefail
  ip link set lo up
  work=$(mktemp -d)
  pids=()
  cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
  }
  trap cleanup EXIT
  trap 'exit 130' INT TERM

  # The fake movie service answers on 5443 (HTTPS, test CA) and its pictures on 5444.
  "$fake" --demo ${log_requests:+--log-requests} --address 127.0.0.1 --https-port 5001 --http-port 5000 --movie-service 5443 >"$work/fake.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q "two-step code" "$work/fake.log" 2>/dev/null && break
    kill -0 "${pids[0]}" 2>/dev/null || { cat "$work/fake.log" >&2; exit 1; }
    sleep 0.1
  done
  cat "$work/fake.log"
  for _ in $(seq 50); do grep -q "movie service on" "$work/fake.log" && break; sleep 0.1; done
  local movies
  movies=$(grep "movie service on" "$work/fake.log" | head -n 1)
  if [ -n "$movies" ]; then
    # "[fake-nas] movie service on HOST key KEY ca FILE images BASE"
    read -r _ _ _ _ TARVELO_TMDB_HOST _ TARVELO_TMDB_API_KEY _ TARVELO_CA_FILE _ TARVELO_TMDB_IMAGE_BASE <<<"$movies"
    export TARVELO_TMDB_HOST TARVELO_TMDB_API_KEY TARVELO_CA_FILE TARVELO_TMDB_IMAGE_BASE
  fi
  tail -n 0 -f "$work/fake.log" &
  pids+=($!)

  if ((fake_only)); then
    echo "demo: the device runs until Ctrl+C"
    wait "${pids[0]}"
    return
  fi

  # The namespace reaches an X server through its socket file in /tmp/.X11-unix
  # (abstract sockets and TCP stay behind in the outer namespace).
  local display="${DISPLAY:-}" number
  number="${display#*:}"; number="${number%%.*}"
  if [ -z "$display" ] || [ "${display%%:*}" != "" ] || [ ! -S "/tmp/.X11-unix/X$number" ]; then
    number=90
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
    Xvfb ":$number" -screen 0 1440x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do [ -S "/tmp/.X11-unix/X$number" ] && break; sleep 0.1; done
    export DISPLAY=":$number"
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    echo "demo: no display reachable here; the app runs on the virtual display $DISPLAY"
    echo "demo: (its window does not appear on your screen; X tools reach it with DISPLAY=$DISPLAY)"
  fi

  export XDG_CONFIG_HOME="$demo_home/config" XDG_DATA_HOME="$demo_home/data"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
  echo "demo: in Add Server type the address 127.0.0.1:5001, account demo, password demo"
  launcher=()
  command -v dbus-run-session >/dev/null 2>&1 && launcher=(dbus-run-session --)
  "${launcher[@]}" "$app" "${app_args[@]}"
}

export fake app fake_only log_requests
export demo_home="${TARVELO_DEMO_HOME:-$root/build/demo-home}"
if [ "${TARVELO_IN_NETNS:-}" = 1 ]; then
  inside
else
  exec unshare -rn env TARVELO_IN_NETNS=1 bash -c "$(declare -f inside); app_args=(\"\$@\"); inside" demo "${app_args[@]}"
fi
