#!/usr/bin/env python3
"""Prints the image batch benchmarks at several thread counts as one table, with the goals checked.

Usage: batch_ratios.py N=RESULTS.json [N=RESULTS.json ...]

Each RESULTS.json is a run of oskan_benchmarks with OSKAN_BENCH_THREADS=N, pinned to N CPUs, filtered
to opencv_batch/ and the one-image opencv_pipeline/framework and opencv_pipeline/opencv_threads, with
repetitions: the table shows each median and, in brackets, the coefficient of variation of the
repetitions (their spread). Goals at N = 8: the framework's batch >= 6.0 x its own batch at N = 1,
>= 1.0 x the flow graph host's batch, >= 1.0 x OpenCV's own threads on the batch; one image on the
framework >= 1.0 x OpenCV's own threads.
"""

import json
import sys

from ratios import Goals, show, table

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
GOAL_THREADS = 8


def load(path):
    """Maps each benchmark name to {aggregate: milliseconds or cv}, and gives the run's context."""
    with open(path) as handle:
        document = json.load(handle)
    found = {}
    for entry in document.get("benchmarks", []):
        if entry.get("error_occurred") or entry.get("run_type") != "aggregate":
            continue
        name = entry["run_name"].replace("/real_time", "")
        aggregate = entry["aggregate_name"]
        if aggregate == "cv":
            value = entry["real_time"]  # a fraction
        else:
            value = entry["real_time"] * NS_PER_UNIT[entry.get("time_unit", "ns")] / 1e6
        found.setdefault(name, {})[aggregate] = value
    return document.get("context", {}), found


def median(found, prefix):
    """The median in ms of the one benchmark whose name starts with `prefix`, and its spread."""
    for name, values in found.items():
        if name.startswith(prefix):
            return values.get("median"), values.get("cv")
    return None, None


def cell(value, spread):
    if value is None:
        return "-"
    return f"{value:,.0f} ms ({spread * 100:.0f} %)" if spread is not None else f"{value:,.0f} ms"


def speedup(slower, faster):
    return slower / faster if slower and faster else None


def main(arguments):
    if len(arguments) < 2 or any("=" not in argument for argument in arguments[1:]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    runs = []
    for argument in arguments[1:]:
        threads_text, path = argument.split("=", 1)
        context, found = load(path)
        runs.append((int(threads_text), context, found))
    runs.sort(key=lambda run: run[0])
    single = next((median(found, "opencv_batch/framework")[0] for threads, _, found in runs if threads == 1), None)
    goals, rows = Goals(), []
    for threads, context, found in runs:
        framework, framework_spread = median(found, "opencv_batch/framework")
        flow, flow_spread = median(found, "opencv_batch/flow_graph")
        opencv, opencv_spread = median(found, "opencv_batch/opencv_threads")
        alone, alone_spread = median(found, "opencv_pipeline/framework")
        alone_opencv, alone_opencv_spread = median(found, "opencv_pipeline/opencv_threads")
        scaling = speedup(single, framework)
        versus_flow = speedup(flow, framework)
        versus_opencv = speedup(opencv, framework)
        versus_opencv_alone = speedup(alone_opencv, alone)
        rows.append([str(threads), str(context.get("pinned_cpus", "")).replace("_", " "),
                     cell(framework, framework_spread), cell(flow, flow_spread), cell(opencv, opencv_spread),
                     show(scaling), show(versus_flow), show(versus_opencv), cell(alone, alone_spread),
                     cell(alone_opencv, alone_opencv_spread), show(versus_opencv_alone)])
        if threads == GOAL_THREADS:
            goals.at_least(f"{threads} threads: batch / framework's 1-thread batch", scaling, 6.0)
            goals.at_least(f"{threads} threads: batch / flow graph host", versus_flow, 1.0)
            goals.at_least(f"{threads} threads: batch / OpenCV's own threads", versus_opencv, 1.0)
            goals.at_least(f"{threads} threads: one image / OpenCV's own threads", versus_opencv_alone, 1.0)
    table("Batches of 16 decoded 4096 x 3072 images, and one image alone: median time (spread: coefficient of "
          "variation); speed-ups are the peer's time over the framework's",
          ["threads", "CPUs", "framework batch", "flow graph batch", "OpenCV threads batch",
           "batch / 1-thread batch", "batch / flow graph", "batch / OpenCV threads", "framework, one image",
           "OpenCV threads, one image", "one image / OpenCV threads"], rows)
    if goals.rows:
        table("Goals", ["goal", "measured", "target", "verdict"], goals.rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
