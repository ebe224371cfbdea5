#!/usr/bin/env python3
"""The image program's batch end to end, as a user runs it, against a converter written directly on
oneTBB and OpenCV.

Usage: batch-end-to-end.py BUILD_FOLDER [--files 15] [--width 3000] [--height 2000] [--threads 8]
                           [--repetitions 3] [--cpus 0-7]

BUILD_FOLDER holds image_pipeline, make_batch_images and direct_converter. The script writes the
files (every other one a JPEG and a PNG, made from a generated picture, nothing downloaded) into a
temporary folder, then times, each run pinned with taskset to the same CPUs (--cpus, default the
first --threads ones of the affinity mask) and with a fresh output folder:
  image_pipeline --threads 1 FILE...,  image_pipeline --threads N FILE...,  direct_converter N FILE...
and prints the median wall time of each (with the fastest and slowest run), and the goals: the
program at N threads >= 4 x faster than at 1, and within 1.25 x the direct converter's time.
Everything it wrote is removed at the end.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def parse(arguments):
    parser = argparse.ArgumentParser(description="The image program's batch end to end.")
    parser.add_argument("build")
    parser.add_argument("--files", type=int, default=15)
    parser.add_argument("--width", type=int, default=3000)
    parser.add_argument("--height", type=int, default=2000)
    parser.add_argument("--threads", type=int, default=8)
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--cpus", help="the CPUs to pin to, as taskset -c takes them")
    return parser.parse_args(arguments)


def pinned_cpus(options):
    if options.cpus:
        return options.cpus
    available = sorted(os.sched_getaffinity(0))
    if len(available) < options.threads:
        sys.exit(f"only {len(available)} CPUs may be used here, fewer than --threads {options.threads}")
    return ",".join(str(cpu) for cpu in available[:options.threads])


def timed(command, output):
    """Runs `command` into a fresh `output` folder; returns its wall time in seconds."""
    shutil.rmtree(output, ignore_errors=True)
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        sys.exit(f"{' '.join(command[:4])} ... failed ({result.returncode}): {result.stderr.strip()}")
    return elapsed


def measure(name, command, output, repetitions, expected_files):
    times = [timed(command, output) for _ in range(repetitions)]
    written = len(os.listdir(output))
    if written != expected_files:
        sys.exit(f"{name} wrote {written} files, not {expected_files}")
    return statistics.median(times), min(times), max(times)


def main(arguments):
    options = parse(arguments)
    cpus = pinned_cpus(options)
    program = os.path.join(options.build, "image_pipeline")
    maker = os.path.join(options.build, "make_batch_images")
    converter = os.path.join(options.build, "direct_converter")
    folder = tempfile.mkdtemp(prefix="oskan_batch_")
    try:
        inputs_folder = os.path.join(folder, "in")
        subprocess.run([maker, inputs_folder, str(options.files), str(options.width), str(options.height)], check=True)
        inputs = sorted(os.path.join(inputs_folder, name) for name in os.listdir(inputs_folder))
        megabytes = sum(os.path.getsize(path) for path in inputs) / 1e6
        output = os.path.join(folder, "out")
        pin = ["taskset", "-c", cpus]
        runs = [
            ("image_pipeline --threads 1", pin + [program, "--threads", "1", "--output-dir", output] + inputs),
            (f"image_pipeline --threads {options.threads}",
             pin + [program, "--threads", str(options.threads), "--output-dir", output] + inputs),
            (f"direct_converter {options.threads}", pin + [converter, str(options.threads), output] + inputs),
        ]
        results = [(name, measure(name, command, output, options.repetitions, len(inputs))) for name, command in runs]
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    print(f"\n### End to end: {len(inputs)} files of {options.width} x {options.height} (JPEG and PNG, "
          f"{megabytes:.0f} MB), pinned to CPUs {cpus}, {options.repetitions} runs each\n")
    print("| run | median | fastest | slowest |")
    print("|---|---|---|---|")
    for name, (median, fastest, slowest) in results:
        print(f"| `{name}` | {median:.2f} s | {fastest:.2f} s | {slowest:.2f} s |")
    single, parallel, direct = (result[1][0] for result in results)
    speedup, versus_direct = single / parallel, parallel / direct
    print("\n| goal | measured | target | verdict |")
    print("|---|---|---|---|")
    print(f"| --threads {options.threads} speed-up over --threads 1 | {speedup:.2f} | >= 4.0 | "
          f"{'ok' if speedup >= 4.0 else 'MISSED'} |")
    print(f"| --threads {options.threads} time / direct converter's | {versus_direct:.2f} | <= 1.25 | "
          f"{'ok' if versus_direct <= 1.25 else 'MISSED'} |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
