#!/usr/bin/env python3
"""Compares two builds of the benchmarks, run alternately in one sitting.

Usage: compare-builds.py BEFORE_BUILD AFTER_BUILD [--rounds N] [--repetitions R] [--min-time S]
                         [--cpus LIST] [--filter REGEX] [--cpu-time]

Each round runs BEFORE_BUILD/benchmarks/oskan_benchmarks and AFTER_BUILD's, pinned with taskset to
the CPUs given (default 0,1), each with R repetitions (default 3); odd rounds run before first,
even rounds after first, so that a drift of the machine's load does not favour one side. The table
shows, per benchmark, the median over the rounds of each round's median in ns per unit, the
median of the rounds' after / before (each round's pair was measured side by side), and the
fastest round of each side (the one least disturbed by other work on the machine).
--cpu-time reads the benchmark thread's CPU time instead of the elapsed time: on a loaded machine
it leaves out the time the thread was not running, which suits single-threaded benchmarks only.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "benchmarks"))
from ratios import load_medians  # noqa: E402


def run_once(build, arguments, cpus, clock):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = ["taskset", "-c", cpus, os.path.join(build, "benchmarks", "oskan_benchmarks"),
                   f"--benchmark_out={out.name}", "--benchmark_out_format=json",
                   "--benchmark_report_aggregates_only=true"] + arguments
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, samples = load_medians(out.name, clock)
    return {name: sample[0] / sample[1] for name, sample in samples.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--min-time", default="0.5")
    parser.add_argument("--cpus", default="0,1")
    parser.add_argument("--filter", default="chain|tree|diamond")
    parser.add_argument("--cpu-time", action="store_true")
    options = parser.parse_args()
    arguments = [f"--benchmark_repetitions={options.repetitions}", f"--benchmark_filter={options.filter}",
                 f"--benchmark_min_time={options.min_time}"]
    rounds = {"before": [], "after": []}
    for round_index in range(options.rounds):
        for side in (("before", "after") if round_index % 2 == 0 else ("after", "before")):
            rounds[side].append(run_once(getattr(options, side), arguments, options.cpus,
                                         "cpu_time" if options.cpu_time else "real_time"))
        print(f"round {round_index + 1} of {options.rounds} done", file=sys.stderr)
    print("| benchmark | before | after | after / before (paired) | fastest before | fastest after | "
          "after / before |")
    print("|---|---|---|---|---|---|---|")
    for name in rounds["before"][0]:
        pairs = [(before[name], after[name]) for before, after in zip(rounds["before"], rounds["after"])
                 if name in before and name in after]
        middle = statistics.median(b for b, _ in pairs), statistics.median(a for _, a in pairs)
        paired = statistics.median(a / b for b, a in pairs)
        fastest = min(b for b, _ in pairs), min(a for _, a in pairs)
        print(f"| {name} | {middle[0]:.2f} | {middle[1]:.2f} | {paired:.3f} | "
              f"{fastest[0]:.2f} | {fastest[1]:.2f} | {fastest[1] / fastest[0]:.3f} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
