#!/usr/bin/env bash
# Builds the page and runs its browser tests with Debian's chromium (its headless
# shell; CHROMIUM_BIN names another build), inside a network namespace of its
# own that has only loopback. Extra arguments go to
# the test runner (e.g. a file name or --grep).
#
# TARVELO_HOST_BIN names the tarvelo-host binary of the real-core smoke test
# (default build/release/tarvelo-host; the test is skipped when it is absent).
#
# Each run builds the page and writes the runner's output into a temporary
# folder of its own, removed at exit, so that several runs at once never
# rebuild the page under each other. To keep the output of failed tests, pass
# --output <folder>: it overrides the temporary one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root/web"

if [ ! -d node_modules ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi

export TARVELO_HOST_BIN="${TARVELO_HOST_BIN:-$root/build/release/tarvelo-host}"
export CHROMIUM_BIN="${CHROMIUM_BIN:-/usr/bin/chromium-headless-shell}"
if [ ! -x "$CHROMIUM_BIN" ]; then
  echo "browser-tests: $CHROMIUM_BIN is missing (install Debian's chromium-headless-shell: tools/setup.sh)" >&2
  exit 1
fi

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/tarvelo-browser-tests.XXXXXX")
trap 'rm -rf "$run_dir"' EXIT
# The suite's global set-up builds into these (tests/browser/lib/buildDirs.mjs).
export TARVELO_PAGE_DIST="$run_dir/page-dist"
export TARVELO_HARNESS_DIST="$run_dir/harness-dist"
export TARVELO_TEST_OUTPUT="$run_dir/test-results"

status=0
if [ "${TARVELO_IN_NETNS:-}" = 1 ]; then
  npx --no-install playwright test --output "$TARVELO_TEST_OUTPUT" "$@" || status=$?
else
  unshare -rn env TARVELO_IN_NETNS=1 sh -c \
    'ip link set lo up && exec npx --no-install playwright test --output "$TARVELO_TEST_OUTPUT" "$@"' \
    browser-tests "$@" || status=$?
fi
exit "$status"
