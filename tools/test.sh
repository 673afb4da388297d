#!/usr/bin/env bash
# Sets up what is missing, builds, and runs the whole test suite: the native tests
# (optimised, with AddressSanitizer/UndefinedBehaviorSanitizer and with
# ThreadSanitizer), a fuzzing run of tarvelo-host's request lines under the
# sanitizers, the JSON tests and a short run of each libFuzzer target (clang, with
# its sanitizers), the page's type check, lint and unit tests, the browser tests,
# the test of the real window and the check of the Debian package. Prints how long
# each stage took and the total.
#
# Everything follows the cores this process may use (its CPU affinity), so
# `taskset -c 0,1 tools/test.sh` shows how the suite does on a 2-core machine.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
suite_start=$SECONDS
timings=()
failed=()

clock() { printf '%d:%02d' $(($1 / 60)) $(($1 % 60)); }

summary() {
  echo
  echo "Stage times ($jobs cores):"
  local line
  for line in "${timings[@]}"; do echo "  $line"; done
  printf '  %-32s %7s\n' "total" "$(clock $((SECONDS - suite_start)))"
}
trap summary EXIT

# stage <name> <command...>: runs one stage and records its time. Set-up and
# builds stop the suite when they fail; test stages are marked and the rest go on.
stage() {
  local kind=$1 name=$2; shift 2
  local start=$SECONDS status=0
  echo "==> $name"
  "$@" || status=$?
  local result=passed took
  ((status == 0)) || result=FAILED
  took=$(clock $((SECONDS - start)))
  timings+=("$(printf '%-32s %7s  %s' "$name" "$took" "$result")")
  echo "<== $name: $result ($took)"
  if ((status != 0)); then
    [ "$kind" = test ] || exit "$status"
    failed+=("$name")
  fi
}

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

stage step "set-up" tools/setup.sh
stage step "release build" build release
stage step "sanitizer build" build asan
stage step "fuzz build (clang)" build fuzz
stage step "thread sanitizer build" build tsan

stage test "native tests" tools/netns.sh ctest --preset release
# The sanitizer build of tarvelo-host checks for leaks as it ends: the host tests of
# this stage and the host line fuzzing below fail on a leak.
stage test "native tests (sanitizers)" tools/netns.sh ctest --preset asan
# Every native test under ThreadSanitizer; tools/tsan.supp says what it suppresses and why.
stage test "native tests (threads)" tools/netns.sh ctest --preset tsan
# 10,000 request lines, mutated from tests/fuzz/host-lines.jsonl with a fixed seed.
stage test "host line fuzzing (sanitizers)" tools/netns.sh tools/fuzz-host.py --host build/asan/tarvelo-host --lines 10000 --seed 1
# The JSON tests under clang's sanitizers, then each libFuzzer target for a few seconds
# from its committed seeds (the long run is in docs/measurements.md).
stage test "base tests (clang sanitizers)" tools/netns.sh ctest --preset fuzz
stage test "fuzz targets (5 s each)" tools/netns.sh tools/fuzz.sh --seconds 5 -j "$jobs"
if [ -f web/package.json ]; then
  # tsc over the page and its unit tests, then ESLint with the React hooks rules.
  stage test "page type check" npm --prefix web run --silent typecheck
  stage test "page lint" npm --prefix web run --silent lint
  stage test "page unit tests" npm --prefix web run --silent test:unit
fi
stage test "picture generator" npm --prefix tools/pictures test --silent
if [ -x tools/browser-tests.sh ]; then
  stage test "browser tests" tools/browser-tests.sh
fi
if [ -x tests/e2e/window/run.sh ]; then
  stage test "window test" tests/e2e/window/run.sh
fi
# The Debian package made from the optimised build, validated and started unpacked.
stage test "package" tools/check-package.sh build/release

trap - EXIT
summary
if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all tests passed"
