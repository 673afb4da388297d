#!/usr/bin/env bash
# The layer check over small planted trees: each include that breaks a layer, in any
# form the compiler accepts, must fail it; a tree that keeps the layers must pass.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/tools/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# plant <tree> <file> <line>: a tree of headers in every layer, plus <line> in <file>.
plant() {
  local tree=$work/$1
  mkdir -p "$tree"/src/{base,platform,session,command,admin,system,window/gtk,app} "$tree"/app "$tree"/tests
  for header in base/result.h platform/http_client.h session/request.h command/command.h admin/requests.h \
    system/requests.h window/texts.h window/gtk/bridge.h app/run.h; do
    echo '#pragma once' >"$tree/src/$header"
  done
  echo '#pragma once' >"$tree/tests/helper.h"
  printf '#include "system/requests.h"\n#include "command/command.h"\n#include <string>\n' >"$tree/src/system/commands.cpp"
  printf '%s\n' "$3" >>"$tree/$2"
}

# expect <pass|fail> <name> <file> <line>
expect() {
  local want=$1 name=$2 output got=pass
  plant "$name" "$3" "$4"
  output=$("$check" "$work/$name" 2>&1) || got=fail
  if [ "$got" != "$want" ]; then
    echo "FAILED: $name: expected the check to $want, it did ($got): $output"
    failures=$((failures + 1))
  else
    echo "ok: $name${output:+ ($output)}"
  fi
}

expect pass "layers kept" src/system/commands.cpp '#include "session/request.h"'
expect pass "a header beside the file" src/window/gtk/bridge.cpp '#include "bridge.h"'
expect pass "a lower layer through a relative path" src/window/gtk/bridge.cpp '#include "../texts.h"'
expect pass "a system header of a folder's name" src/system/commands.cpp '#include <system/error.h>'
expect fail "a family through a slash path" src/system/commands.cpp '#include "admin/requests.h"'
expect fail "a family through a relative path" src/system/commands.cpp '#include "../admin/requests.h"'
expect fail "a family in angle brackets" src/system/commands.cpp '#include <admin/requests.h>'
expect fail "a higher layer through a relative path" src/session/x.cpp '#include "../window/texts.h"'
expect fail "a higher layer in angle brackets" src/command/x.cpp '  #  include <app/run.h>'
expect fail "a detour through the own folder" src/base/x.cpp '#include "base/../window/texts.h"'
expect fail "a file outside src" src/base/x.cpp '#include "../../tests/helper.h"'
expect fail "GTK in quotes outside window/gtk" src/window/x.cpp '#include "gtk/gtk.h"'
expect fail "OpenSSL outside platform" src/session/x.cpp '#include <openssl/ssl.h>'
expect fail "curl in the programs" app/main.cpp '#include <curl/curl.h>'
expect fail "JSON read past json_read" src/admin/x.cpp 'auto j = Json::parse(text);'

if ((failures)); then
  echo "$failures case(s) of the layer check failed"
  exit 1
fi
