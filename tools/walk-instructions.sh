#!/usr/bin/env bash
# Instructions per processed node of the graph walk: runs oskan_walk_profile under callgrind,
# counting only inside Controller::process and Controller::flushGraph, and divides the count by
# the nodes processed. Needs valgrind and a built release preset.
# Usage: tools/walk-instructions.sh [host|library] [chain|tree|diamond] [SIZE] [RUNS]
#   (defaults: host chain 1000 100). BUILD names another build folder (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/release}
program=$build/benchmarks/oskan_walk_profile
[ -x "$program" ] || { echo "missing $program: build the release preset first" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT
processed=$(valgrind --tool=callgrind --callgrind-out-file="$out" \
  --toggle-collect='Oskan::DataFlow::Controller::process()' \
  --toggle-collect='Oskan::DataFlow::Controller::flushGraph()' \
  "$program" "${1:-host}" "${2:-chain}" "${3:-1000}" "${4:-100}" 2>/dev/null | sed -n 's/^processed nodes: \([0-9]*\).*/\1/p')
instructions=$(sed -n 's/^summary: \([0-9]*\).*/\1/p' "$out")
echo "$instructions instructions for $processed processed nodes:" \
  "$(awk -v i="$instructions" -v n="$processed" 'BEGIN { printf "%.1f", i / n }') per node"
