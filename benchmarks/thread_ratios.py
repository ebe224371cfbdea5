#!/usr/bin/env python3
"""Prints the slice benchmarks at several thread counts as one table, with the goals checked.

Usage: thread_ratios.py N=RESULTS.json [N=RESULTS.json ...]

Each RESULTS.json is a run of oskan_benchmarks with OSKAN_BENCH_THREADS=N (the framework's scheduler and
the oneTBB peer's arena of N threads), filtered to blur/. Goals at each N: processSlices >= 0.97 of
parallel_for in an arena of N threads, processSlices >= 0.8 N x serial (until the memory bandwidth
bends it, which the table shows), and a frame polled every millisecond >= 0.9 of process().
"""

import sys

from ratios import Goals, Results, load_medians, ratio, show, table


def main(arguments):
    if len(arguments) < 2 or any("=" not in argument for argument in arguments[1:]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    goals, rows = Goals(), []
    for argument in arguments[1:]:
        threads_text, path = argument.split("=", 1)
        threads = int(threads_text)
        context, samples = load_medians(path)
        results = Results(samples)
        serial = results.per_second("blur/serial")
        slices = results.per_second("blur/slices/grain:16")
        loop = results.per_second("blur/parallel_for/grain:16")
        polled = ratio(results.per_second("blur/frame_polled"), results.per_second("blur/process"))
        speedup = ratio(slices, serial)
        efficiency = speedup and speedup / threads
        goals.at_least(f"{threads} threads: processSlices / parallel_for, grain 16", ratio(slices, loop), 0.97)
        goals.at_least(f"{threads} threads: processSlices / ({threads} x serial), grain 16", efficiency, 0.8)
        goals.at_least(f"{threads} threads: frame polled every ms / process()", polled, 0.9)
        rows.append([str(threads), str(context.get("pinned_cpus", "")), show(slices and slices / 1e6),
                     show(loop and loop / 1e6), show(serial and serial / 1e6), show(ratio(slices, loop)),
                     show(speedup), show(efficiency), show(polled)])
    table("Slices at each thread count: 3x3 box blur of 2048 x 2048 floats, grain 16 rows, million rows per second",
          ["threads", "CPUs", "processSlices", "parallel_for", "serial", "slices / parallel_for", "slices / serial",
           "slices / (N x serial)", "polled frame / process()"], rows)
    table("Goals", ["goal", "measured", "target", "verdict"], goals.rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
