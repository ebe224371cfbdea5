#!/usr/bin/env bash
# Runs the graph fuzzer for a bounded time on the seed corpus in fuzz/corpus. New inputs go to a
# scratch corpus in the build folder, crashes to its artifacts folder; the repository's corpus
# is only read.
# Usage: fuzz/run-fuzzer.sh <fuzz build folder> [seconds, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:?usage: fuzz/run-fuzzer.sh <fuzz build folder> [seconds]}
SECONDS_TO_RUN=${2:-60}
FUZZER=$BUILD_DIR/fuzz/fuzz_graph
WORK_CORPUS=$BUILD_DIR/fuzz-corpus
ARTIFACTS=$BUILD_DIR/fuzz-artifacts

mkdir -p "$WORK_CORPUS" "$ARTIFACTS"
# A broken invariant aborts; the libraries' leaks and UB abort as well.
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$FUZZER" "$WORK_CORPUS" fuzz/corpus \
  -max_total_time="$SECONDS_TO_RUN" -timeout=60 -rss_limit_mb=4096 -max_len=512 \
  -artifact_prefix="$ARTIFACTS/" -print_final_stats=1
