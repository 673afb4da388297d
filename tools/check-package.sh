#!/usr/bin/env bash
# Builds the Debian package from an optimised build (default build/release) and checks
# it: its binaries carry the distribution's hardening (tools/check-hardening.sh), the desktop entry and the AppStream metainfo pass their validators, lintian finds
# no error, the package holds what it should (and not tarvelo-host), and the app
# unpacked into a temporary root starts under Xvfb in a network namespace, shows its
# start screen and loads its page extension from that root.
#
#   tools/check-package.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$here/build/release}")

(cd "$build" && cpack -G DEB --config CPackConfig.cmake >/dev/null)
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$build/tarvelo-pro_${version}_$(dpkg --print-architecture).deb
echo "package: $deb"

root=$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-package-XXXXXX")
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

failed=0
fail() { echo "FAILED: $*"; failed=1; }

id=$(basename "$root"/usr/share/applications/*.desktop .desktop)
[ "$id" = "$(sed -n 's/.*identifier = "\(.*\)";/\1/p' "$here/src/base/app_info.h")" ] ||
  fail "the desktop entry is not named by the identifier: $id"

# desktop-file-validate fails on errors only; its warnings count here too (hints do not).
report=$(desktop-file-validate "$root/usr/share/applications/$id.desktop" 2>&1) || fail "desktop-file-validate"
[ -z "$report" ] || echo "$report"
! grep -qE ': (error|warning):' <<<"$report" || fail "desktop-file-validate warns"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# lintian refuses to run as root unless told; it runs on the package file alone.
lintian --fail-on error --allow-root "$deb" || fail "lintian reports errors"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in usr/bin/tarvelo-pro usr/lib/tarvelo-pro/web-extensions/libtarvelo-page.so \
    "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
    usr/share/doc/tarvelo-pro/copyright usr/share/man/man1/tarvelo-pro.1.gz; do
  grep -qx "./$path" <<<"$contents" || fail "the package lacks $path"
done
for size in 32 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  file "$icon" 2>/dev/null | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "icon $size x $size: $(file "$icon")"
done
! grep -q 'tarvelo-host' <<<"$contents" || fail "the package holds tarvelo-host"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libwebkit2gtk-4.1-0 libgtk-3-0 libcurl4 gstreamer1.0-plugins-good gstreamer1.0-libav; do
  grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

"$here/tools/check-hardening.sh" "$root/usr/bin/tarvelo-pro" "$root/usr/lib/tarvelo-pro/web-extensions/libtarvelo-page.so" ||
  fail "the binaries lack hardening flags"

"$here/tests/e2e/window/run.sh" "$root/usr/bin/tarvelo-pro" test_package.py || fail "the unpacked app"
exit $failed
