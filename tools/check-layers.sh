#!/usr/bin/env bash
# Fails when a file of src/ includes a header of a higher layer, or when one family
# includes another. The layers, lowest first (docs/architecture.md):
#   base < platform < session < command < families < window < app
# where the families are every other folder of src/ (store, signin, discovery, ...).
# Every include counts, whatever its form: "x/y.h" and <x/y.h> name src/x/y.h, and a
# quoted include is first looked up beside the including file, as the compiler does
# ("../admin/requests.h", "requests.h"); a quoted include that reaches outside src/
# fails too. Also fails on GTK code outside src/window/gtk, on OpenSSL, curl, Brotli,
# libsecret or SQLite outside src/platform, and on JSON read past base/json_read.
#
#     tools/check-layers.sh [ROOT]    # ROOT holds src/ and app/; the repository by default
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

status=0
python3 - <<'EOF' || status=1
import os, re, sys

RANKS = {"base": 0, "platform": 1, "session": 2, "command": 3, "window": 5, "app": 6}
FAMILY = 4
include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
folders = {entry.name for entry in os.scandir("src") if entry.is_dir()}
rank = lambda layer: RANKS.get(layer, FAMILY)
bad = False

def target_of(file, form, header):
    """The file under src/ an include names, as a path relative to src/, or None."""
    if form == '"':
        beside = os.path.normpath(os.path.join(os.path.dirname(file), header))
        if os.path.isfile(beside):
            return os.path.relpath(beside, "src")
    first = header.split("/", 1)[0]
    named = os.path.normpath(os.path.join("src", header))
    if first in folders and "/" in header and (form == '"' or os.path.isfile(named)):
        return os.path.relpath(named, "src")
    return None

for folder, _, names in sorted(os.walk("src")):
    for name in sorted(names):
        if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".inc")):
            continue
        file = os.path.join(folder, name)
        origin = os.path.relpath(file, "src").split(os.sep)[0]
        with open(file, encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                found = include.match(line)
                if not found:
                    continue
                form, header = found.groups()
                target = target_of(file, form, header)
                if target is None:
                    continue
                shown = f"{file}:{number} includes {form}{header}{'>' if form == '<' else form}"
                if target.startswith(".."):
                    print(f"{shown}: a file outside src/"); bad = True
                    continue
                to = target.split(os.sep)[0]
                if to not in folders:
                    continue
                if rank(to) > rank(origin):
                    print(f"{shown}: {to} is a higher layer than {origin}"); bad = True
                elif rank(origin) == FAMILY and rank(to) == FAMILY and origin != to:
                    print(f"{shown}: the family {origin} uses the family {to}"); bad = True
sys.exit(1 if bad else 0)
EOF

# GTK and WebKit only in window/gtk, which only the app links (libsecret, which brings
# GLib, only in platform's secret_service.cpp).
if grep -rlE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](gtk|gdk|glib|webkit2|jsc)/' src | grep -v '^src/window/gtk/'; then
  echo "GTK or WebKit headers outside src/window/gtk"
  status=1
fi
# OpenSSL, curl, Brotli, libsecret and SQLite only in platform, which wraps them for every
# layer above.
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"](openssl|curl|brotli|libsecret)/|[<"]sqlite3\.h[>"])' src $( [ -d app ] && echo app ) | grep -v '^src/platform/'; then
  echo "OpenSSL, curl, Brotli, libsecret or SQLite headers outside src/platform"
  status=1
fi
# Every JSON text is read through base/json_read, which bounds its depth. The one
# other parse is Value::json() (base/result.h), of texts the core itself wrote.
if grep -rnE "(Json|json)::(parse|sax_parse)|nlohmann::json::parse" src $( [ -d app ] && echo app ) | grep -vE "^src/base/(json_read\.cpp|result\.h):"; then
  echo "JSON read outside src/base/json_read (no depth limit)"
  status=1
fi
exit $status
