#!/usr/bin/env bash
# Runs the graph fuzzer for a bounded time on the seed corpus in fuzz/corpus. New inputs go to a
# scratch corpus in the build folder, crashes and hangs to its artifacts folder; the repository's
# corpus is only read. With --seeds, runs every seed once on its own instead and lists the seeds
# that fail (each seed after the first five shows one known defect until it is mended).
# Exits non-zero, with a summary of what failed, when any input breaks an invariant, makes a
# sanitizer report or hangs.
# Usage: fuzz/run-fuzzer.sh <fuzz build folder> [seconds, default 60]
#        fuzz/run-fuzzer.sh <fuzz build folder> --seeds
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:?usage: fuzz/run-fuzzer.sh <fuzz build folder> [seconds | --seeds]}
MODE=${2:-60}
FUZZER=$BUILD_DIR/fuzz/fuzz_graph
WORK_CORPUS=$BUILD_DIR/fuzz-corpus
ARTIFACTS=$BUILD_DIR/fuzz-artifacts
LOG=$BUILD_DIR/fuzz-run.log
# A broken invariant aborts; the libraries' leaks and UB abort as well.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The first line of a run's output that says why it failed.
failure_reason() {
  grep -m 1 -E 'Broken invariant|ERROR: (AddressSanitizer|LeakSanitizer)|runtime error|ALARM: working on the last Unit|ERROR: libFuzzer' "$1" ||
    echo "exit status $2"
}

run_seeds() {
  local failed=0 seed output status
  output=$(mktemp)
  for seed in fuzz/corpus/*; do
    "$FUZZER" -timeout=60 -rss_limit_mb=4096 "$seed" >"$output" 2>&1
    status=$?
    if [ "$status" -eq 0 ]; then
      printf 'passes  %s\n' "$(basename "$seed")"
    else
      printf 'FAILS   %s: %s\n' "$(basename "$seed")" "$(failure_reason "$output" "$status")"
      failed=$((failed + 1))
    fi
  done
  rm -f "$output"
  if [ "$failed" -ne 0 ]; then
    echo "FUZZ SEEDS FAILED: $failed seed(s); replay one with OSKAN_FUZZ_TRACE=1 $FUZZER fuzz/corpus/<seed>" >&2
    return 1
  fi
}

run_fuzzer() {
  mkdir -p "$WORK_CORPUS" "$ARTIFACTS"
  "$FUZZER" "$WORK_CORPUS" fuzz/corpus \
    -max_total_time="$MODE" -timeout=60 -rss_limit_mb=4096 -max_len=512 \
    -artifact_prefix="$ARTIFACTS/" -print_final_stats=1 2>&1 | tee "$LOG"
  local status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    local artifact
    artifact=$(sed -n "s/.*Test unit written to \([^ ]*\).*/\1/p" "$LOG" | head -n 1)
    [ -n "$artifact" ] || artifact="(none written)"
    echo "FUZZ RUN FAILED: $(failure_reason "$LOG" "$status")" >&2
    echo "  input: $artifact" >&2
    echo "  replay: OSKAN_FUZZ_TRACE=1 $FUZZER $artifact" >&2
    echo "  seeds one by one: fuzz/run-fuzzer.sh $BUILD_DIR --seeds" >&2
    return "$status"
  fi
}

if [ "$MODE" = "--seeds" ]; then
  run_seeds
else
  run_fuzzer
fi
