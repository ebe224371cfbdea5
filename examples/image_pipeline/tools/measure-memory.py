#!/usr/bin/env python3
"""The image program's peak memory on images at its pixel limit, one format after another.

For each kind of file (LimitImageMaker: PNG of 16-bit RGBA, BMP RLE8, JPEG, tiled TIFF, WebP
RGB and RGBA), writes a small file of 2^28 pixels (WebP: 16383 x 16383) into a temporary folder,
runs the program on it with --threads N, writing its outputs into that folder, and reports the
peak resident set of the run against the decoded 8-bit image (every channel, alpha included).
The folder is deleted afterwards. With --data-limit-gib, the run gets at most that much data
memory (RLIMIT_DATA), to show how it fails when memory runs out.

usage: measure-memory.py BUILD_FOLDER [--threads N] [--timeout SECONDS] [--data-limit-gib G] [KIND...]
"""
import argparse
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import time

# Width, height and channels of the decoded 8-bit image of each kind.
KINDS = {
    "png16-rgba": (16384, 16384, 4),
    "bmp-rle": (16384, 16384, 3),
    "jpeg": (16384, 16384, 3),
    "tiff-tiled": (16384, 16384, 3),
    "webp-rgb": (16383, 16383, 3),
    "webp-rgba": (16383, 16383, 4),
}
EXTENSIONS = {"png16-rgba": "png", "bmp-rle": "bmp", "jpeg": "jpg", "tiff-tiled": "tif", "webp-rgb": "webp",
              "webp-rgba": "webp"}


def limit_data(gib):
    def apply():
        limit = int(gib * (1 << 30))
        resource.setrlimit(resource.RLIMIT_DATA, (limit, limit))
    return apply


def measure(build, kind, options):
    folder = tempfile.mkdtemp(prefix="image_pipeline_memory.")
    try:
        path = os.path.join(folder, "input." + EXTENSIONS[kind])
        subprocess.run([os.path.join(build, "make_limit_image"), kind, path], check=True)
        command = [os.path.join(build, "image_pipeline"), "--threads", str(options.threads), "--output-dir",
                   os.path.join(folder, "out"), path]
        start = time.monotonic()
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                 preexec_fn=limit_data(options.data_limit_gib) if options.data_limit_gib else None)
        deadline = start + options.timeout
        while True:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() > deadline:
                child.kill()
                pid, status, usage = os.wait4(child.pid, 0)
                return f"| {kind} | not measured: over {options.timeout} s |"
            time.sleep(0.2)
        seconds = time.monotonic() - start
        error = child.stderr.read().decode(errors="replace").strip().replace(folder, "<tmp>")
        width, height, channels = KINDS[kind]
        decoded = width * height * channels
        peak = usage.ru_maxrss * 1024
        return (f"| {kind} | {os.path.getsize(path) / 1024:.0f} KiB | {width} x {height} x {channels} | "
                f"{decoded / 2**20:.0f} MiB | {peak / 2**20:.0f} MiB | {peak / decoded:.2f} | "
                f"{os.waitstatus_to_exitcode(status)}{': ' + error if error else ''} | {seconds:.0f} s |")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("kinds", nargs="*", default=list(KINDS))
    parser.add_argument("--threads", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=900)
    parser.add_argument("--data-limit-gib", type=float, default=0)
    options = parser.parse_intermixed_args()
    for kind in options.kinds:
        if kind not in KINDS:
            sys.exit(f"unknown kind {kind} (kinds: {', '.join(KINDS)})")
    print(f"Peak resident set of image_pipeline --threads {options.threads} on images at the pixel limit"
          + (f", data limited to {options.data_limit_gib} GiB" if options.data_limit_gib else ""))
    print("| input | file | decoded image | decoded bytes | peak | peak / decoded | exit | time |")
    print("|---|---|---|---|---|---|---|---|")
    for kind in options.kinds:
        print(measure(options.build, kind, options), flush=True)


if __name__ == "__main__":
    main()
