#!/usr/bin/env bash
# ./run.sh demo called from another folder than the checkout's root: the input file, the default out/,
# --output-dir and --set sink.path=... are all the caller's paths, and the checkout's out/ stays as
# it was. OSKAN_JOBS sets the job count; anything but a positive whole number is refused.
# Usage: RunDemoFromAnotherFolder.sh CHECKOUT WORK_DIR
set -euo pipefail
checkout=$1
caller=$2/caller
rm -rf "$2"
mkdir -p "$caller/in"
cd "$caller"

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# The checkout's out/ as it is now: names, sizes and times of everything in it.
checkout_out() { find "$checkout/out" -printf '%p %s %T@\n' 2>/dev/null | sort || true; }
before=$(checkout_out)

OSKAN_JOBS=1 "$checkout/run.sh" demo >demo.log 2>&1 || fail "demo on the built-in image: $(cat demo.log)"
[ -f out/result.png ] || fail "the default out/ is not in the caller's folder"

cp out/input.png in/rose.png
OSKAN_JOBS=1 "$checkout/run.sh" demo in/rose.png --output-dir results --set sink.path=mine/rose.png >file.log 2>&1 ||
  fail "demo on a file given relative to the caller: $(cat file.log)"
[ -f results/input.png ] || fail "--output-dir is not the caller's"
[ -f mine/rose.png ] || fail "--set sink.path is not the caller's"

[ "$(checkout_out)" = "$before" ] || fail "the checkout's out/ changed"

if OSKAN_JOBS=0 "$checkout/run.sh" demo >jobs.log 2>&1; then
  fail "OSKAN_JOBS=0 was taken"
fi
grep -q "OSKAN_JOBS must be a positive whole number" jobs.log || fail "OSKAN_JOBS=0: $(cat jobs.log)"
echo "run.sh demo resolved every path against its caller"
