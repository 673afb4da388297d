#!/usr/bin/env bash
# clang-tidy 19 over a build's compile commands (.clang-tidy says which checks); fails
# on any finding in the project's own files.
#
#     tools/tidy.sh [BUILD_DIR] [-j JOBS]     # build/release by default
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release jobs=$(nproc)
while (($#)); do
  case $1 in
    -j) jobs=$2; shift 2 ;;
    *) build=$1; shift ;;
  esac
done
if [ ! -f "$build/compile_commands.json" ]; then
  echo "$build/compile_commands.json is missing: configure and build it first (cmake --preset release && cmake --build --preset release)" >&2
  exit 2
fi
# GCC's own warning options mean nothing to clang; the checks' findings are errors.
run-clang-tidy-19 -p "$build" -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
  -source-filter '.*/(src|app|tests|bench)/.*|.*/Unity/.*' 2>&1 \
  | grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter|^Running clang-tidy|^\[ *[0-9]+/[0-9]+\]' \
  | tee "$build/clang-tidy.log"
status=${PIPESTATUS[0]}
((status == 0)) || echo "clang-tidy found the above (also in $build/clang-tidy.log)"
exit "$status"
