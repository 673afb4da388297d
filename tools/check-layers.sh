#!/usr/bin/env bash
# Fails when a file of src/ includes a header of a higher layer, or when one family
# includes another. The layers, lowest first (docs/architecture.md):
#   base < platform < session < command < families < window < app
# where the families are every other folder of src/ (store, signin, discovery, ...).
# Also fails on GTK code outside src/window/gtk, on OpenSSL, curl, Brotli, libsecret or
# SQLite outside src/platform, and on JSON read past base/json_read.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
folders=$(find src -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | tr '\n' ' ')
grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' src \
  | awk -v folders="$folders" '
    function rank(layer) {
      if (layer == "base") return 0
      if (layer == "platform") return 1
      if (layer == "session") return 2
      if (layer == "command") return 3
      if (layer == "window") return 5
      if (layer == "app") return 6
      return 4 # a family
    }
    BEGIN { n = split(folders, list, " "); for (i = 1; i <= n; i++) known[list[i]] = 1 }
    {
      file = $0; sub(/:.*/, "", file)
      header = $0; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
      split(file, parts, "/"); from = parts[2]
      to = header; sub(/\/.*/, "", to)
      if (!(to in known)) next
      if (rank(to) > rank(from)) { print file " includes " header ": " to " is a higher layer than " from; bad = 1 }
      else if (rank(from) == 4 && rank(to) == 4 && from != to) { print file " includes " header ": the family " from " uses the family " to; bad = 1 }
    }
    END { exit bad }' || status=1

# GTK and WebKit only in window/gtk, which only the app links (libsecret, which brings
# GLib, only in platform's secret_service.cpp).
if grep -rlE '#include <(gtk|gdk|glib|webkit2|jsc)/' src | grep -v '^src/window/gtk/'; then
  echo "GTK or WebKit headers outside src/window/gtk"
  status=1
fi
# OpenSSL, curl, Brotli, libsecret and SQLite only in platform, which wraps them for every
# layer above.
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(openssl|curl|brotli|libsecret)/|<sqlite3\.h>' src app | grep -v '^src/platform/'; then
  echo "OpenSSL, curl, Brotli, libsecret or SQLite headers outside src/platform"
  status=1
fi
# Every JSON text is read through base/json_read, which bounds its depth. The one
# other parse is Value::json() (base/result.h), of texts the core itself wrote.
if grep -rnE "(Json|json)::(parse|sax_parse)|nlohmann::json::parse" src app | grep -vE "^src/base/(json_read\.cpp|result\.h):"; then
  echo "JSON read outside src/base/json_read (no depth limit)"
  status=1
fi
exit $status
