#!/bin/sh
# Runs a program with an affinity mask of one CPU, the first that this process may use.
# Usage: run-on-one-cpu.sh <program> [arguments]
set -eu
allowed=$(taskset -pc $$)
allowed=${allowed##*: }
exec taskset -c "${allowed%%[,-]*}" "$@"
