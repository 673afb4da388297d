#!/usr/bin/env bash
# Formats the tree in place: the C++ with clang-format 19 (.clang-format; the files in
# .clang-format-ignore are left as they are) and the page with Prettier
# (web/.prettierrc.json, web/.prettierignore).
#
#     tools/format.sh            # rewrite what differs
#     tools/format.sh --check    # change nothing; fail, naming the files, when any differ
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac

status=0
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- \
  'app/*.cpp' 'app/*.h' 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'tools/*.cpp' 'tools/*.h' \
  | while read -r file; do [ -f "$file" ] && echo "$file"; done)
if $check; then
  # One line per file that would change; clang-format's own report is long.
  for file in "${sources[@]}"; do printf '%s\0' "$file"; done \
    | xargs -0 -n 16 -P "$(nproc)" sh -c 'for f; do clang-format-19 --dry-run --Werror "$f" >/dev/null 2>&1 || echo "clang-format would change $f"; done' sh \
    | sort >"${TMPDIR:-/tmp}/format-check.$$" || true
  if [ -s "${TMPDIR:-/tmp}/format-check.$$" ]; then
    cat "${TMPDIR:-/tmp}/format-check.$$"
    status=1
  fi
  rm -f "${TMPDIR:-/tmp}/format-check.$$"
  (cd web && npx prettier --check --log-level warn .) || status=1
  ((status == 0)) || echo "tools/format.sh rewrites these files"
else
  printf '%s\0' "${sources[@]}" | xargs -0 -n 16 -P "$(nproc)" clang-format-19 -i
  (cd web && npx prettier --write --log-level warn .)
fi
exit $status
