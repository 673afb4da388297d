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
#
#     tools/test.sh                 the whole suite (what .ci/run runs)
#     tools/test.sh --quick         set-up, the release build, the format check, the fast
#                                   native tests (release, without the load, reply-bound
#                                   and sanitizer runs), the page's type check, lint and
#                                   unit tests: a few minutes
#     tools/test.sh --stage NAME    one stage alone, by the name the summary prints
#                                   (its build first when it needs one); --list names them
set -euo pipefail
cd "$(dirname "$0")/.."

mode=all only=""
case "${1:-}" in
  "") ;;
  --quick) mode=quick ;;
  --stage) [ $# -ge 2 ] || { echo "usage: tools/test.sh --stage NAME" >&2; exit 2; }; mode=stage only=$2 ;;
  --list) mode=list ;;
  *) echo "usage: tools/test.sh [--quick | --stage NAME | --list]" >&2; exit 2 ;;
esac
# The list is read whole before it is searched: grep -q in a pipe would end at the
# first match, and the list's next line would then fail with SIGPIPE under pipefail.
if [ "$mode" = stage ] && ! grep -Fxq -- "$only" <<<"$("$0" --list)"; then
  echo "no stage named \"$only\"; tools/test.sh --list names them" >&2
  exit 2
fi
# The native tests that take long (thousands of calls, replies without end); the
# quick suite leaves them to the whole one.
slow_native='^(LoadTest|ReplyBounds)\.'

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

# stage <kind> <name> <command...>: runs one stage and records its time. Set-up and
# builds stop the suite when they fail; test stages are marked and the rest go on.
# <kind> is step (set-up, builds), test (the whole suite only), quick (the quick
# suite too) or quick-only (the quick suite's share of a whole-suite stage); --stage runs the named stage and the steps it needs (need_<name>).
stage() {
  local kind=$1 name=$2; shift 2
  case $mode in
    list) echo "$name"; return 0 ;;
    all) [ "$kind" != quick-only ] || return 0 ;;
    quick) [ "$kind" != test ] || return 0 ;;
    stage) [ "$name" = "$only" ] || { [ "$kind" = step ] && wanted_step "$name"; } || return 0 ;;
  esac
  ran=$((ran + 1))
  local start=$SECONDS status=0
  echo "==> $name"
  "$@" || status=$?
  local result=passed took
  ((status == 0)) || result=FAILED
  took=$(clock $((SECONDS - start)))
  timings+=("$(printf '%-32s %7s  %s' "$name" "$took" "$result")")
  echo "<== $name: $result ($took)"
  if ((status != 0)); then
    [ "$kind" = step ] && exit "$status"
    failed+=("$name")
  fi
}

build() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

# The steps a stage needs when it runs alone: the set-up always, and its build.
wanted_step() {
  [ "$1" = "set-up" ] && return 0
  case "$only" in
    "native tests"|"native tests (fast)"|"page unit tests"|"browser tests"|"window test"|"package"|"C++ lint (clang-tidy)") [ "$1" = "release build" ] ;;
    "native tests (sanitizers)"|"host line fuzzing (sanitizers)") [ "$1" = "sanitizer build" ] ;;
    "native tests (threads)") [ "$1" = "thread sanitizer build" ] ;;
    "base tests (clang sanitizers)"|"fuzz targets (5 s each)") [ "$1" = "fuzz build (clang)" ] ;;
    *) return 1 ;;
  esac
}
ran=0

if [ "$mode" = list ]; then trap - EXIT; fi
stage step "set-up" tools/setup.sh
stage step "release build" build release
if [ "$mode" != quick ]; then
  stage step "sanitizer build" build asan
  stage step "fuzz build (clang)" build fuzz
  stage step "thread sanitizer build" build tsan
fi

# Each C++ file as clang-format 19 writes it, and the page as Prettier writes it
# (tools/format.sh rewrites them).
stage quick "format" tools/format.sh --check
# clang-tidy over the release build's compile commands (.clang-tidy says which checks).
stage test "C++ lint (clang-tidy)" tools/tidy.sh build/release -j "$jobs"
stage quick-only "native tests (fast)" tools/netns.sh ctest --preset release -E "$slow_native"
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
  stage quick "page type check" npm --prefix web run --silent typecheck
  stage quick "page lint" npm --prefix web run --silent lint
  # The command-names test reads the release build's command-table.json.
  stage quick "page unit tests" npm --prefix web run --silent test:unit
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

[ "$mode" != list ] || exit 0
trap - EXIT
summary
if ((${#failed[@]})); then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all tests passed"
