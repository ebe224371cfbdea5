#!/bin/sh
# Runs a program with an affinity mask of two CPUs, the first two that this process may use.
# Usage: run-on-two-cpus.sh <program> [arguments]
set -eu
allowed=$(taskset -pc $$)
allowed=${allowed##*: }
chosen=""
count=0
for part in $(echo "$allowed" | tr ',' ' '); do
    first=${part%-*}
    last=${part#*-}
    cpu=$first
    while [ "$cpu" -le "$last" ] && [ "$count" -lt 2 ]; do
        chosen="$chosen${chosen:+,}$cpu"
        count=$((count + 1))
        cpu=$((cpu + 1))
    done
done
exec taskset -c "$chosen" "$@"
