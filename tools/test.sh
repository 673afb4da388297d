#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite: the native tests
# (optimised and with AddressSanitizer/UndefinedBehaviorSanitizer), the page's unit
# tests, the browser tests and the test of the real window.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh

jobs=$(nproc)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"

failed=()
run() {
  local name=$1; shift
  echo "==> $name"
  if "$@"; then echo "<== $name: passed"; else echo "<== $name: FAILED"; failed+=("$name"); fi
}

run "native tests" tools/netns.sh ctest --preset release
run "native tests (sanitizers)" tools/netns.sh ctest --preset asan
if [ -f web/package.json ]; then
  run "page unit tests" npm --prefix web run --silent test:unit
fi
run "picture generator" npm --prefix tools/pictures test --silent
if [ -x tools/browser-tests.sh ]; then
  run "browser tests" tools/browser-tests.sh
fi
if [ -x tests/e2e/window/run.sh ]; then
  run "window test" tests/e2e/window/run.sh
fi

if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all tests passed"
