#!/usr/bin/env python3
"""Writes the graph fuzzer's seed corpus (fuzz/corpus). Each seed is a short program of the
operations FuzzGraph::step decodes: one byte picks the operation, the bytes after it are its
arguments, in the order the operation reads them."""
from pathlib import Path

CREATE, DESTROY, ADD_CONNECTOR, LINK, _LINK, UNLINK, RENAME, DUMP, PROCESS, PROCESS_ASYNC, \
    FLUSH, ENLIST, SET_DATA, SET_BEHAVIOUR, CHANGE_SETTINGS = range(15)


def create(slot, name, inputs, outputs, *floating):
    return [CREATE, slot, name, inputs, outputs, *floating]


def link(in_node, in_index, out_node, out_index, way=0):
    return [LINK, in_node, in_index, out_node, out_index, way]


def enlist_all(*slots):
    return [byte for slot in slots for byte in (ENLIST, slot, 0)]


SEEDS = {
    # Source -> filter -> sink, processed synchronously, dumped, flushed, then in a frame.
    "chain": create(0, 0, 0, 1, 0) + create(1, 1, 1, 1, 0, 0) + create(2, 0, 1, 0, 0)
    + link(1, 0, 0, 0) + link(2, 0, 1, 0, 1) + enlist_all(0, 1, 2)
    + [PROCESS, 2, DUMP, 1, 1, DUMP, 0, 2, DUMP, 2, 0, FLUSH, PROCESS_ASYNC, 2, 0],
    # A node whose input reads its own output: the walk reports the cycle.
    "cycle": create(0, 0, 1, 1, 0, 0) + link(0, 0, 0, 0, 2) + enlist_all(0) + [PROCESS, 0, DUMP, 0, 1],
    # Linking int to float is refused; the old links stay.
    "incompatible": create(0, 0, 0, 2, 0, 1) + create(1, 1, 2, 0, 1, 0)
    + link(1, 0, 0, 0) + link(1, 0, 0, 1) + link(1, 1, 0, 0, 1) + [UNLINK, 3, 1, UNLINK, 0, 1, 0],
    # A sliced node whose slice fails, processed, then a cancelled frame.
    "slices": create(0, 0, 0, 1, 0) + create(1, 1, 1, 1, 0, 0) + link(1, 0, 0, 0) + enlist_all(0, 1)
    + [SET_BEHAVIOUR, 1, 0x31, 37, 1, PROCESS, 1, PROCESS_ASYNC, 1, 1, CHANGE_SETTINGS, 3,
       SET_BEHAVIOUR, 0, 0x0f, 5, 2, FLUSH, PROCESS, 1],
    # Renames into clashing names, bound data, removal from the controller and destruction.
    "lifecycle": create(0, 0, 1, 1, 0, 0) + create(1, 0, 1, 1, 0, 0) + link(1, 0, 0, 0)
    + [RENAME, 0, 0, RENAME, 1, 3, RENAME, 0, 2, SET_DATA, 0, 0, 2, ENLIST, 1, 0, ENLIST, 1, 1,
       PROCESS, 1, DESTROY, 0, DUMP, 1, 0, ENLIST, 0, 2, DESTROY, 1],
}

if __name__ == "__main__":
    corpus = Path(__file__).resolve().parent / "corpus"
    corpus.mkdir(exist_ok=True)
    for name, program in SEEDS.items():
        (corpus / name).write_bytes(bytes(program))
