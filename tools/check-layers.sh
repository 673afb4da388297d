#!/usr/bin/env bash
# Fails when a file of src/ includes a header of a higher layer, or when one family
# includes another. The layers, lowest first (docs/architecture.md):
#   base < platform < session < command < families < window < app
# where the families are every other folder of src/ (store, signin, discovery, ...).
set -euo pipefail
cd "$(dirname "$0")/.."

rank() {
  case "$1" in
    base) echo 0 ;;
    platform) echo 1 ;;
    session) echo 2 ;;
    command) echo 3 ;;
    window) echo 5 ;;
    app) echo 6 ;;
    *) echo 4 ;; # a family
  esac
}

status=0
while IFS= read -r line; do
  file=${line%%:*}
  header=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"${line#*:}")
  [[ $header == */* ]] || continue
  from=$(cut -d/ -f2 <<<"$file")
  to=${header%%/*}
  [[ -d src/$to ]] || continue
  from_rank=$(rank "$from")
  to_rank=$(rank "$to")
  if ((to_rank > from_rank)); then
    echo "$file includes $header: $to is a higher layer than $from"
    status=1
  elif ((from_rank == 4 && to_rank == 4)) && [[ $from != "$to" ]]; then
    echo "$file includes $header: the family $from uses the family $to"
    status=1
  fi
done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' src)

# GTK and WebKit only in window/gtk, which only the app links.
if grep -rlE '#include <(gtk|gdk|glib|webkit2|jsc)/' src | grep -v '^src/window/gtk/'; then
  echo "GTK or WebKit headers outside src/window/gtk"
  status=1
fi
exit $status
