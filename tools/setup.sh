#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for building, running and testing
# Tarvelo Pro: Debian packages and the npm packages of the page and of the picture
# generator (from their lock files).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  build-essential cmake ninja-build pkg-config git ccache lld
  clang-19 libclang-rt-19-dev clang-format-19 clang-tidy-19
  nlohmann-json3-dev rapidjson-dev libcpp-httplib-dev libcurl4-openssl-dev libssl-dev libbrotli-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev libjpeg-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libsecret-1-dev gnome-keyring libsecret-tools libsqlite3-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-gl libgl1-mesa-dri
  xvfb xauth openbox xfwm4 dbus-x11 dbus-daemon x11-utils xdotool python3
  dpkg-dev file desktop-file-utils appstream lintian
  iproute2 iptables util-linux curl ca-certificates
  chromium chromium-headless-shell nodejs
  ffmpeg
  fonts-noto-color-emoji
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# Debian's nodejs ships npm separately; other nodejs builds carry their own.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if ((${#missing[@]})); then
  sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages of the page and of the picture generator, from their lock files.
# A package already in npm's cache is taken from there without asking the registry
# again (the lock file pins its version and checksum): without this, each install on a
# machine with no route to the registry waited minutes for its retries to give up.
for dir in "$here/web" "$here/tools/pictures"; do
  [ -f "$dir/package-lock.json" ] || continue
  stamp="$dir/node_modules/.lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$stamp" "$dir/package-lock.json"; then
    (cd "$dir" && npm ci --prefer-offline --no-audit --no-fund --loglevel=error)
    cp "$dir/package-lock.json" "$stamp"
  fi
done
