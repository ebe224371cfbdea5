#!/usr/bin/env python3
"""Prints the benchmark results as tables of ratios, with the goals checked.

Usage: ratios.py RESULTS.json

RESULTS.json is Google Benchmark's JSON output (--benchmark_out). With repetitions, the medians
are used; otherwise the single runs. Every benchmark reports the counter "units" (nodes, rows,
lookups, round trips per iteration), so a time per unit is the real time divided by it.
"""

import json
import sys

NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
MISSING = "-"


def load_medians(path, clock="real_time"):
    """Maps each benchmark name (without the /real_time suffix) to (ns per iteration, units, entry), read
    from the given clock ("real_time" or "cpu_time")."""
    with open(path) as handle:
        document = json.load(handle)
    runs, medians = {}, {}
    context = document.get("context", {})
    for entry in document.get("benchmarks", []):
        context["repetitions"] = max(context.get("repetitions", 1), entry.get("repetitions", 1))
        if entry.get("error_occurred"):
            continue
        name = entry.get("run_name", entry["name"]).replace("/real_time", "")
        sample = (entry[clock] * NS_PER_UNIT[entry.get("time_unit", "ns")], entry.get("units", 1.0), entry)
        if entry.get("run_type") == "aggregate":
            if entry.get("aggregate_name") == "median":
                medians[name] = sample
        else:
            runs.setdefault(name, sample)
    runs.update(medians)
    return context, runs


class Results:
    def __init__(self, samples):
        self.samples = samples

    def per_unit(self, name):
        """Nanoseconds per unit of work, or None when the benchmark did not run."""
        sample = self.samples.get(name)
        return sample[0] / sample[1] if sample else None

    def per_second(self, name):
        value = self.per_unit(name)
        return 1e9 / value if value else None

    def counter(self, name, key):
        """A user counter of the benchmark (its median with repetitions), or None."""
        sample = self.samples.get(name)
        return sample[2].get(key) if sample else None


def ratio(numerator, denominator):
    if numerator is None or denominator is None or denominator == 0:
        return None
    return numerator / denominator


def show(value, digits=2):
    if value is None:
        return MISSING
    if abs(value) >= 100:
        return f"{value:,.0f}"
    return f"{value:.{digits}f}"


def table(title, header, rows):
    print(f"\n### {title}\n")
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join("---" for _ in header) + "|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


class Goals:
    """Collects (description, measured, target, holds) for the closing table."""

    def __init__(self):
        self.rows = []

    def at_least(self, description, measured, target):
        self._add(description, measured, f">= {target}", measured is not None and measured >= target)

    def at_most(self, description, measured, target):
        self._add(description, measured, f"<= {target}", measured is not None and measured <= target)

    def _add(self, description, measured, target, holds):
        verdict = MISSING if measured is None else ("ok" if holds else "MISSED")
        self.rows.append([description, show(measured), target, verdict])


WALK_SHAPES = [("chain of 10", "chain", "nodes:10"), ("chain of 100", "chain", "nodes:100"),
               ("chain of 1,000", "chain", "nodes:1000"), ("reduction tree, depth 6", "tree", "depth:6"),
               ("diamond, width 64", "diamond", "width:64")]


def walk_family(results, goals, prefix, family, floor_label):
    """One family's walk table (benchmarks PREFIX + SHAPE/PEER/ARGUMENT) and its goals."""
    rows = []
    for label, shape, argument in WALK_SHAPES:
        walk, flow, light, floor = (results.per_unit(f"{prefix}{shape}/{peer}/{argument}")
                                    for peer in ("walk", "flow_graph", "lightweight", "floor"))
        flow_over_walk, light_over_walk, walk_over_floor = ratio(flow, walk), ratio(light, walk), ratio(walk, floor)
        rows.append([label, show(walk), show(flow), show(light), show(floor), show(flow_over_walk),
                     show(light_over_walk), show(walk_over_floor)])
        if shape in ("chain", "tree") and argument in ("nodes:1000", "depth:6"):
            goals.at_least(f"{family}: flow graph / walk, {label}", flow_over_walk, 1.25)
        if shape in ("tree", "diamond"):
            goals.at_least(f"{family}: lightweight flow graph / walk, {label}", light_over_walk, 0.75)
        if argument == "nodes:1000":
            goals.at_most(f"{family}: walk / floor, {label}", walk_over_floor, 2.5)
    table(f"Graph walk, {family}: process + flushGraph, ns per node",
          ["graph", "walk", "flow graph", "lightweight flow graph", f"floor ({floor_label})", "flow graph / walk",
           "lightweight / walk", "walk / floor"], rows)


def walk_costs(results):
    """The host-layout walk beside the node calls it makes, added one kind at a time."""
    rows = []
    for label, shape, argument in WALK_SHAPES:
        floor, process, flush, calls, walk = (results.per_unit(f"host/{shape}/{kind}/{argument}")
                                              for kind in ("floor", "process", "process_flush", "calls", "walk"))
        rows.append([label, show(floor), show(process), show(flush), show(calls), show(walk),
                     show(ratio(walk, calls))])
    table("Graph walk, host layout: the walk beside its calls on the nodes, ns per node",
          ["graph", "floor (work)", "process", "process + flush",
           "all calls (+ isReady, lock, callbacks), walk order", "walk", "walk / all calls"], rows)


def walk_section(results, goals):
    walk_family(results, goals, "", "library nodes", "process + flush")
    walk_family(results, goals, "host/", "host layout", "the host's own work")
    walk_costs(results)
    lock_rows = []
    walk = results.per_unit("chain/walk/nodes:1000")
    for label, name in (("NodeMutex (the node lock)", "lock/node_mutex"),
                        ("std::recursive_mutex", "lock/recursive_mutex"), ("std::mutex", "lock/mutex")):
        cost = results.per_unit(name)
        share = ratio(cost, walk)
        lock_rows.append([label, show(cost), show(share and 100 * share, 1)])
    table("Node lock, taken once per processed node: uncontended lock + unlock",
          ["lock", "ns", "% of the walk per node (chain of 1,000)"], lock_rows)


def slices_section(results, goals):
    rows = []
    serial = results.per_second("blur/serial")
    for grain in (1, 16):
        slices = results.per_second(f"blur/slices/grain:{grain}")
        loop = results.per_second(f"blur/parallel_for/grain:{grain}")
        slices_over_loop, speedup = ratio(slices, loop), ratio(slices, serial)
        rows.append([f"{grain}", show(slices and slices / 1e6), show(loop and loop / 1e6),
                     show(serial and serial / 1e6), show(slices_over_loop), show(speedup)])
        goals.at_least(f"slices: processSlices / parallel_for, grain {grain}", slices_over_loop, 0.97)
        goals.at_least(f"slices: processSlices / serial, grain {grain} (2 free cores)", speedup, 1.7)
    table("Slices: 3x3 box blur of 2048 x 2048 floats, million rows per second",
          ["grain (rows)", "processSlices", "parallel_for", "serial", "slices / parallel_for",
           "slices / serial"], rows)
    synchronous = results.per_second("blur/process")
    polled = results.per_second("blur/frame_polled")
    share = ratio(polled, synchronous)
    goals.at_least("slices: frame polled every ms / process(), 16-pass blur node", share, 0.9)
    table("A sliced node's run (16 blur passes): process() against a frame whose host polls every millisecond, "
          "million rows per second", ["process()", "processAsync + wait(10.0, 0.001)", "frame / process()"],
          [[show(synchronous and synchronous / 1e6), show(polled and polled / 1e6), show(share)]])


def async_section(results, goals):
    frame = results.per_unit("round_trip/process_async")
    peer = results.per_unit("round_trip/task_group")
    polled = results.per_unit("round_trip/task_group_polled")
    joined = results.per_unit("round_trip/task_group_one_call")
    synchronous = results.per_unit("round_trip/process")
    rows = [[show(frame), show(peer), show(polled), show(joined), show(synchronous), show(ratio(frame, peer)),
             show(ratio(frame, polled))]]
    goals.at_most("round trip: processAsync + wait / task_group run, poll with yield, wait", ratio(frame, polled),
                  1.1)
    table("Asynchronous round trip on a one-node graph, ns",
          ["processAsync + wait", "task_group: run, wait", "task_group: run, poll (yield), wait",
           "task_group: run + wait in one call", "process", "async / task_group", "async / polled task_group"],
          rows)


def librarian_section(results, goals):
    rows = []
    for label, kind in (("newest version", "newest"), ("exact version", "exact"),
                        ("client id (last registered)", "client_id")):
        small = results.per_unit(f"librarian/{kind}/types:100")
        large = results.per_unit(f"librarian/{kind}/types:10000")
        growth = ratio(large, small)
        rows.append([label, show(small), show(large), show(growth)])
        if kind != "client_id":
            goals.at_most(f"librarian: {label}, 10,000 / 100 types", growth, 2)
    table("Librarian lookups, ns per lookup (client id: a linear walk by design)",
          ["lookup", "100 types", "10,000 types", "10,000 / 100"], rows)


def writer_section(results, goals):
    rows = []
    for label, start in (("from the sink", "from_sink"), ("from the source", "from_source")):
        times = [results.per_unit(f"write/{start}/nodes:{nodes}") for nodes in (1000, 4000, 16000)]
        growth = ratio(times[2], times[0])
        rows.append([label] + [show(time) for time in times] + [show(growth)])
        goals.at_most(f"writer: per node, 16,000 / 1,000 nodes, {label}", growth, 2)
    table("Graph writer on a chain, ns per node",
          ["start", "1,000 nodes", "4,000 nodes", "16,000 nodes", "16,000 / 1,000"], rows)


def opencv_section(results, goals):
    framework = results.per_unit("opencv_pipeline/framework")
    banded = results.per_unit("opencv_pipeline/framework_single_thread_mode")
    serial = results.per_unit("opencv_pipeline/opencv_serial")
    threaded = results.per_unit("opencv_pipeline/opencv_threads/threads:2")
    over_serial, over_threaded = ratio(serial, framework), ratio(threaded, framework)
    goals.at_least("image pipeline: OpenCV serial sequence / framework (2 threads)", over_serial, 1.8)
    goals.at_least("image pipeline: OpenCV's own 2 threads / framework (2 threads)", over_threaded, 1.0)
    ms = lambda value: value and value / 1e6
    table("Image pipeline on a 4096 x 3072 colour image, source to blend, ms",
          ["framework, 2 threads", "framework, single-thread mode", "OpenCV calls in sequence, 1 thread",
           "the same, OpenCV's 2 threads", "serial / framework", "OpenCV 2 threads / framework",
           "single-thread mode / framework"],
          [[show(ms(framework)), show(ms(banded)), show(ms(serial)), show(ms(threaded)), show(over_serial),
            show(over_threaded), show(ratio(banded, framework))]])
    rows = []
    for extension in ("jpg", "png"):
        name = f"opencv_pipeline/demo_peak_memory/{extension}/iterations:1"
        rows.append([extension, show(results.counter(name, "decoded_mib")), show(results.counter(name, "peak_mib")),
                     show(results.counter(name, "peak_multiple"))])
    table("The demo's peak memory: read, decode, process and write a 4096 x 3072 colour file",
          ["input", "decoded image, MiB", "rise of the peak resident set, MiB", "peak / decoded image"], rows)


def describe(context):
    cpus = context.get("num_cpus", "?")
    mhz = context.get("mhz_per_cpu", "?")
    repetitions = context.get("repetitions", 1)
    load = ", ".join(f"{value:.1f}" for value in context.get("load_avg", []))
    print(f"Run of {context.get('date', '?')} on {context.get('host_name', '?')}, {cpus} CPUs at {mhz} MHz, "
          f"load average {load or '?'}. Medians of {repetitions} repetitions; lower times and higher rates are "
          f"better.")


def main(arguments):
    if len(arguments) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    context, samples = load_medians(arguments[1])
    results, goals = Results(samples), Goals()
    describe(context)
    walk_section(results, goals)
    slices_section(results, goals)
    async_section(results, goals)
    librarian_section(results, goals)
    writer_section(results, goals)
    opencv_section(results, goals)
    table("Goals", ["goal", "measured", "target", "verdict"], goals.rows)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
