#!/usr/bin/env bash
# Instructions per processed node of the graph walk: runs oskan_walk_profile under callgrind,
# counting only inside one walk's process + flushGraph (or, with "calls", inside the replay of the
# walk's calls on the nodes), and divides the count by the nodes processed. Needs valgrind and a
# built release preset.
# Usage: tools/walk-instructions.sh [walk|calls] [host|library] [chain|tree|diamond] [SIZE] [RUNS]
#   (defaults: walk host chain 1000 100). BUILD names another build folder (default build/release).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/release}
program=$build/benchmarks/oskan_walk_profile
[ -x "$program" ] || { echo "missing $program: build the release preset first" >&2; exit 1; }
mode=${1:-walk}
case "$mode" in
  walk) counted='*walkOnce*' ;;
  calls) counted='*replayOnce*' ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
out=$(mktemp)
trap 'rm -f "$out"' EXIT
processed=$(valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="$counted" \
  "$program" "$mode" "${2:-host}" "${3:-chain}" "${4:-1000}" "${5:-100}" 2>/dev/null |
  sed -n 's/^processed nodes: \([0-9]*\).*/\1/p')
instructions=$(sed -n 's/^summary: \([0-9]*\).*/\1/p' "$out")
echo "$instructions instructions for $processed processed nodes:" \
  "$(awk -v i="$instructions" -v n="$processed" 'BEGIN { printf "%.1f", i / n }') per node"
