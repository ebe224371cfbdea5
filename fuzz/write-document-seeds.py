#!/usr/bin/env python3
"""Writes the document fuzzer's seed corpus (fuzz/document-corpus): graph documents of the document
test types (tests/support/DocumentTestTypes.h) that load, and hostile ones that the loader must
refuse without leaving anything behind: a field named twice, deep nesting, huge numbers, bytes
that are no UTF-8, a cut-off text, a connector linked twice, a node linked to itself, a cycle."""
import json
from pathlib import Path


def doc(nodes, links, sink, version=1):
    return json.dumps({"format": "oskan-data-flow-graph", "version": version, "nodes": nodes, "links": links,
                       "sink": sink}, indent=2, ensure_ascii=False) + "\n"


def node(id, client, version, params=None, name=None):
    entry = {"id": id, "clientID": client}
    if version is not None:
        entry["version"] = version
    entry["name"] = name if name is not None else id
    entry["parameters"] = params or {}
    return entry


def link(producer, output, consumer, input):
    return {"producer": producer, "output": output, "consumer": consumer, "input": input}


CHAIN = doc([node("numbers", "test.source", 1, {"start": "4", "label": "four"}),
             node("twice", "test.scale", 1, {"factor": "2.5"}), node("out", "test.sink", 1)],
            [link("numbers", "value", "twice", "source"), link("twice", "result", "out", "value")], "out")
SCALE_VERSION = '"clientID": "test.scale",\n      "version": 1'

SEEDS = {
    "chain.json": CHAIN,
    "diamond.json": doc(
        [node("numbers", "test.source", 1, {"start": "7"}), node("up", "test.scale", 1, {"factor": "3"}),
         node("shift", "test.scale", 2, {"factor": "0.5", "offset": "-2"}),
         node("minus", "test.sum", 3, {"mode": "subtract"}), node("out", "test.sink", 1)],
        [link("numbers", "value", "up", "source"), link("numbers", "copy", "shift", "source"),
         link("up", "result", "minus", "a"), link("shift", "result", "minus", "b"), link("minus", "sum", "out", "value")],
        "out"),
    # Versions that are not registered, served by newer ones; no sink.
    "substitution.json": doc(
        [node("numbers", "test.source", 1), node("scale", "test.scale", None, {"factor": "2", "offset": "1"}),
         node("adder", "test.sum", 2), node("text", "test.text", 1, {"text": "naïve ☃ \"quoted\""})],
        [link("numbers", "value", "scale", "source"), link("scale", "result", "adder", "a")], None),
    "self-link.json": doc([node("loop", "test.scale", 1)], [link("loop", "result", "loop", "source")], "loop"),
    "cycle.json": doc(
        [node("numbers", "test.source", 1), node("adder", "test.sum", 3), node("scale", "test.scale", 1)],
        [link("numbers", "value", "adder", "b"), link("adder", "sum", "scale", "source"),
         link("scale", "result", "adder", "a")], "scale"),
    "duplicate-keys.json": CHAIN.replace('"factor": "2.5"', '"factor": "2.5", "factor": "3"'),
    "deep-nesting.json": CHAIN.replace('"parameters": {}', '"parameters": {"x": ' + "[" * 40 + "]" * 40 + "}"),
    "huge-numbers.json": CHAIN.replace('"version": 1,\n  "nodes"', '"version": 1e999,\n  "nodes"').replace(
        SCALE_VERSION, '"clientID": "test.scale",\n      "version": 18446744073709551616'),
    "huge-node-version.json": CHAIN.replace(SCALE_VERSION, '"clientID": "test.scale",\n      "version": 4294967296'),
    "invalid-utf8.json": CHAIN.replace('"four"', '"f\udcffur"'),
    "broken.json": CHAIN[: len(CHAIN) // 2],
    "linked-twice.json": CHAIN.replace(
        '"links": [', '"links": [\n    {"producer": "numbers", "output": "value", "consumer": "out", "input": "value"},'),
}

folder = Path(__file__).resolve().parent / "document-corpus"
folder.mkdir(exist_ok=True)
for name, text in SEEDS.items():
    (folder / name).write_bytes(text.encode("utf-8", "surrogateescape"))
