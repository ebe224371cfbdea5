#!/usr/bin/env bash
# Runs the graph fuzzer for a bounded time on the seed corpus in fuzz/corpus, then the graph
# document fuzzer as long on fuzz/document-corpus. New inputs go to a scratch corpus in the build
# folder, crashes and hangs to its artifacts folder; the repository's corpora are only read. With
# --seeds, runs every seed once on its own instead and lists the seeds that fail (each graph seed
# after the first five shows one known defect until it is mended).
# Exits non-zero, with a summary of what failed, when any input breaks an invariant, makes a
# sanitizer report or hangs.
# Usage: fuzz/run-fuzzer.sh <fuzz build folder> [seconds, default 60]
#        fuzz/run-fuzzer.sh <fuzz build folder> --seeds
set -uo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${1:?usage: fuzz/run-fuzzer.sh <fuzz build folder> [seconds | --seeds]}
MODE=${2:-60}
ARTIFACTS=$BUILD_DIR/fuzz-artifacts
# A broken invariant aborts; the libraries' leaks and UB abort as well.
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The first line of a run's output that says why it failed.
failure_reason() {
  grep -m 1 -E 'Broken invariant|ERROR: (AddressSanitizer|LeakSanitizer)|runtime error|ALARM: working on the last Unit|ERROR: libFuzzer' "$1" ||
    echo "exit status $2"
}

# run_seeds <fuzzer> <seed folder>
run_seeds() {
  local fuzzer=$1 corpus=$2
  local failed=0 seed output status
  output=$(mktemp)
  for seed in "$corpus"/*; do
    "$fuzzer" -timeout=60 -rss_limit_mb=4096 "$seed" >"$output" 2>&1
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
    echo "FUZZ SEEDS FAILED: $failed seed(s); replay one with OSKAN_FUZZ_TRACE=1 $fuzzer $corpus/<seed>" >&2
    return 1
  fi
}

# run_fuzzer <fuzzer> <seed folder> <longest input> <name of its scratch files>
run_fuzzer() {
  local fuzzer=$1 corpus=$2 max_len=$3 name=$4
  local work_corpus=$BUILD_DIR/$name-corpus log=$BUILD_DIR/$name-run.log
  mkdir -p "$work_corpus" "$ARTIFACTS"
  "$fuzzer" "$work_corpus" "$corpus" \
    -max_total_time="$MODE" -timeout=60 -rss_limit_mb=4096 -max_len="$max_len" \
    -artifact_prefix="$ARTIFACTS/" -print_final_stats=1 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  if [ "$status" -ne 0 ]; then
    local artifact
    artifact=$(sed -n "s/.*Test unit written to \([^ ]*\).*/\1/p" "$log" | head -n 1)
    [ -n "$artifact" ] || artifact="(none written)"
    echo "FUZZ RUN FAILED: $(failure_reason "$log" "$status")" >&2
    echo "  input: $artifact" >&2
    echo "  replay: OSKAN_FUZZ_TRACE=1 $fuzzer $artifact" >&2
    echo "  seeds one by one: fuzz/run-fuzzer.sh $BUILD_DIR --seeds" >&2
    return "$status"
  fi
}

GRAPH_FUZZER=$BUILD_DIR/fuzz/fuzz_graph
DOCUMENT_FUZZER=$BUILD_DIR/fuzz/fuzz_document
if [ "$MODE" = "--seeds" ]; then
  run_seeds "$GRAPH_FUZZER" fuzz/corpus
  graph_status=$?
  run_seeds "$DOCUMENT_FUZZER" fuzz/document-corpus && exit "$graph_status"
else
  # The graph fuzzer's scratch files keep their names (fuzz-corpus, fuzz-run.log).
  run_fuzzer "$GRAPH_FUZZER" fuzz/corpus 512 fuzz && run_fuzzer "$DOCUMENT_FUZZER" fuzz/document-corpus 4096 document-fuzz
fi
