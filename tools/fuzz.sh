#!/usr/bin/env bash
# Runs the libFuzzer targets of the `fuzz` build (tests/fuzz/*.cpp), each from its
# committed seed corpus (tests/fuzz/corpus/<target>).
#
#     tools/netns.sh tools/fuzz.sh --seconds 5            # what CI runs: a few seconds each
#     tools/netns.sh tools/fuzz.sh --runs 10000000 -j 2   # the long run of docs/measurements.md
#     tools/netns.sh tools/fuzz.sh --runs 100000 store_file host_lines
#
# --build DIR takes the targets from another build folder (default build/fuzz).
# --timeout S is the time one input may take (default 10 s; the time is wall-clock, so
# a run on cores that other work shares needs more).
#
# New inputs the fuzzer keeps go to a scratch corpus, never into the committed one.
# A target fails on a crash, a broken promise of the target, a sanitizer report, a
# leak or a time-out; the input is kept under <build>/findings.
# Prints each target's inputs tried, speed, time and corpus size. With -j N, N targets
# run at once (each on one core), the next one starting as soon as one ends.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=""
runs=""
build=build/fuzz
timeout=10
jobs=1
targets=()
while (($#)); do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    -j) jobs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    *) targets+=("$1"); shift ;;
  esac
done
if [ -z "$seconds" ] && [ -z "$runs" ]; then
  echo "usage: tools/fuzz.sh (--seconds S | --runs N) [-j N] [--build DIR] [--timeout S] [target...]" >&2
  exit 2
fi
if ((${#targets[@]} == 0)); then
  for source in tests/fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

findings=$build/findings
scratch=$(mktemp -d /tmp/tarvelo-fuzz-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$findings"

# Stack traces name functions and lines when a symbolizer is installed (Debian's llvm).
symbolizer=$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)

limits=(-timeout="$timeout" -rss_limit_mb=2048 -max_len=16384 -seed=1 -close_fd_mask=3 -print_final_stats=1)
[ -n "$seconds" ] && limits+=(-max_total_time="$seconds")
[ -n "$runs" ] && limits+=(-runs="$runs")

# run_target <name>: one target; its log is $scratch/<name>.log.
run_target() {
  local name=$1 program=$build/fuzz_$1
  [ -x "$program" ] || { echo "$name: $program is missing (cmake --build --preset fuzz)" > "$scratch/$name.log"; return 1; }
  mkdir -p "$scratch/$name"
  local status=0 start=$SECONDS
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 ASAN_SYMBOLIZER_PATH=$symbolizer \
    "$program" "${limits[@]}" -artifact_prefix="$findings/$name-" "$scratch/$name" "tests/fuzz/corpus/$name" \
    > "$scratch/$name.log" 2>&1 || status=$?
  echo $((SECONDS - start)) > "$scratch/$name.seconds"
  return $status
}

summary() {
  local name=$1 status=$2 log=$scratch/$1.log
  local inputs speed corpus took
  took=$(cat "$scratch/$name.seconds" 2>/dev/null || echo "?")
  inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus=$(ls "$scratch/$name" 2>/dev/null | wc -l)
  if ((status == 0)) && ! grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|broken promise' "$log"; then
    printf '  %-20s %12s inputs  %8s/s  %6s s  corpus %5s  ok\n' "$name" "${inputs:-?}" "${speed:-?}" "$took" "$corpus"
    return 0
  fi
  printf '  %-20s FAILED (status %s), log:\n' "$name" "$status"
  tail -60 "$log" | sed 's/^/    /'
  return 1
}

failed=0
declare -A running=() # pid -> target
finish_one() {
  local pid status=0
  wait -n -p pid "${!running[@]}" || status=$?
  summary "${running[$pid]}" "$status" || failed=1
  unset "running[$pid]"
}
for name in "${targets[@]}"; do
  ((${#running[@]} < jobs)) || finish_one
  run_target "$name" &
  running[$!]=$name
done
while ((${#running[@]})); do finish_one; done
exit $failed
