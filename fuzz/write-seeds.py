#!/usr/bin/env python3
"""Writes the graph fuzzer's seed corpus (fuzz/corpus). Each seed is a short program of the
operations FuzzGraph::step decodes: one byte picks the operation, the bytes after it are its
arguments, in the order the operation reads them. A byte read as a choice among n is taken
modulo n; a flag is its lowest bit.

The seeds after the first six each show one defect named in their comment; until it is mended,
that seed makes the fuzzer fail (a broken invariant, a sanitizer report or a hang)."""
from pathlib import Path

(CREATE, DESTROY, ADD_CONNECTOR, LINK, _LINK, UNLINK, RENAME, DUMP, PROCESS, PROCESS_ASYNC,
 FLUSH, ENLIST, SET_DATA, SET_BEHAVIOUR, CHANGE_SETTINGS, SELECT, CONTROLLER_LIFE, COMPLETION,
 NULL, LIBRARIAN, COPY_INPUT, DROP_COPY, HOST_BEHAVIOUR, CANCEL_IDLE, HELD_FRAME,
 CANCEL_FROM_THREAD, SHARED_WALK, SCHEDULER, FAIL_ALLOCATION) = range(29)

# SET_BEHAVIOUR switches.
SLICED, FAILS_IN_PROCESS, FAILS_IN_SLICE, FOREIGN = 0x01, 0x0e, 0x30, 0x40
# HOST_BEHAVIOUR switches.
HELD, FAILS_IN_FLUSH, WAITS_IN_OWN_FRAME = 0x01, 0x02, 0x04
# CONTROLLER_LIFE ways.
MAKE, COPY, ASSIGN, DROP = range(4)
# HELD_FRAME actions.
(NOTHING, FLUSH_WHILE_HELD, COPY_WHILE_HELD, ASSIGN_WHILE_HELD, NEGATIVE_TIMEOUT, PUMP,
 IDLE_CONTROLLER, EDIT, STOP_AND_EDIT) = range(9)
# NULL arguments.
NULL_ADD_NODE, NULL_PROCESS_SLICES, NULL_PARAMETER, NULL_RECORD, NULL_EXCEPTION, NULL_REMOVE, \
    NULL_DIAGNOSTICS = range(7)


def create(slot, name, inputs, outputs, *floating):
    return [CREATE, slot, name, inputs, outputs, *floating]


def lone(slot=0):
    """A node without connectors, always ready."""
    return create(slot, 0, 0, 0)


def link(in_node, in_index, out_node, out_index, way=0):
    return [LINK, in_node, in_index, out_node, out_index, way]


def enlist_all(*slots):
    return [byte for slot in slots for byte in (ENLIST, slot, 0)]


def behaviour(node, switches, count=0, unit=1):
    return [SET_BEHAVIOUR, node, switches, count, unit]


def held_frame(sink, frames, action, other=1):
    return [HELD_FRAME, sink, frames - 1, action, other]


def failing(n, operation):
    """`operation` with its n-th tagged allocation failing."""
    return [FAIL_ALLOCATION, n - 1, *operation]


def cancel_from_thread(sink, rounds, polling, pause):
    return [CANCEL_FROM_THREAD, sink, rounds - 1, 1 if polling else 0, pause]


# A held node listed in controller 0, its sink.
HELD_SINK = lone(0) + enlist_all(0) + [HOST_BEHAVIOUR, 0, HELD]
# A source and a sliced node reading it, both listed in controller 0.
SLICED_PAIR = create(0, 0, 0, 1, 0) + create(1, 1, 1, 1, 0, 0) + link(1, 0, 0, 0)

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
    "slices": SLICED_PAIR + enlist_all(0, 1)
    + behaviour(1, SLICED | FAILS_IN_SLICE, 37, 1) + [PROCESS, 1, PROCESS_ASYNC, 1, 1, CHANGE_SETTINGS, 3]
    + behaviour(0, 0x0f, 5, 2) + [FLUSH, PROCESS, 1],
    # Allocations failing in turn in node construction, a synchronous run, a frame, a copied
    # controller, a registration and a graph dump.
    "failing-allocations": [byte for n in range(1, 6) for byte in failing(n, create(2, 0, 1, 1, 0, 0)) + [DESTROY, 2]]
    + create(0, 0, 1, 1, 0, 0) + create(1, 1, 0, 1, 0) + link(0, 0, 1, 0) + enlist_all(0, 1)
    + behaviour(0, SLICED | FAILS_IN_SLICE | FOREIGN, 9, 1)
    + [byte for n in range(1, 6) for byte in failing(n, [PROCESS, 0]) + [FLUSH]]
    + [byte for n in range(1, 6) for byte in failing(n, [PROCESS_ASYNC, 0, 0])]
    + [byte for n in range(1, 4) for byte in failing(n, [CONTROLLER_LIFE, COPY, 0, 1])]
    + [byte for n in range(1, 4) for byte in failing(n, [LIBRARIAN, 0, n, 1])]
    + [byte for n in range(1, 6) for byte in failing(n, [DUMP, 0, 1])],
    # Renames into clashing names, bound data, removal from the controller and destruction.
    "lifecycle": create(0, 0, 1, 1, 0, 0) + create(1, 0, 1, 1, 0, 0) + link(1, 0, 0, 0)
    + [RENAME, 0, 0, RENAME, 1, 3, RENAME, 0, 2, SET_DATA, 0, 0, 2, ENLIST, 1, 0, ENLIST, 1, 1,
       PROCESS, 1, DESTROY, 0, DUMP, 1, 0, ENLIST, 0, 2, DESTROY, 1],

    # Scheduler (the shared scheduler's issue).
    # 1: a synchronous run holds a sliced node's lock while a second host thread waits for two
    # frames of another controller that need that node: all three threads wait for each other.
    "scheduler-deadlock-shared-node": lone(0) + behaviour(0, SLICED, 30, 1) + [HOST_BEHAVIOUR, 0, HELD]
    + [SHARED_WALK, 0, 0, 1, 2, 1],
    # 2: while a controller's two frames are held, wait on another controller without frames
    # (and its processAsync) wait for them.
    "scheduler-idle-controller-waits": HELD_SINK + held_frame(0, 2, IDLE_CONTROLLER),
    # 3: a node's flush fails in wait's clean-up after a cancellation; the group was already
    # reset, so the next frame runs.
    "scheduler-failed-flush-next-frame-runs": lone(0) + enlist_all(0) + [HOST_BEHAVIOUR, 0, FAILS_IN_FLUSH]
    + [PROCESS_ASYNC, 0, 1, PROCESS_ASYNC, 0, 0],
    # 4 and 7: a second thread cancels while frames start and are waited for: a cancellation is
    # lost (the controller stays cancelled) or wait throws "bGraphFlushed". Timing decides; many
    # rounds with several paces.
    "scheduler-cancel-from-thread": SLICED_PAIR + enlist_all(0, 1) + behaviour(1, SLICED, 20, 1)
    + [byte for pace in (0, 1, 3, 17, 40) for polling in (True, False) for _ in range(4)
       for byte in cancel_from_thread(1, 16, polling, pace)],
    # 5: with a scheduler of 1 thread, wait runs the held frame itself instead of returning at its
    # timeout.
    "scheduler-one-thread-wait-timeout": [SCHEDULER, 0] + HELD_SINK + held_frame(0, 1, NEGATIVE_TIMEOUT),
    # 6: wait with an interval of 0 never calls sleep, which here is what lets the frame go on.
    "scheduler-interval-zero-never-sleeps": HELD_SINK + held_frame(0, 1, PUMP),
    # 8: flushGraph while a frame runs flushes the graph under the frame.
    "scheduler-flush-during-frame": HELD_SINK + held_frame(0, 1, FLUSH_WHILE_HELD),
    # 8: a copy of a running controller is "running" without a frame.
    "scheduler-copy-during-frame": HELD_SINK + held_frame(0, 1, COPY_WHILE_HELD),
    # 8: so is the target of an assignment from a running controller.
    "scheduler-assign-during-frame": HELD_SINK + held_frame(0, 1, ASSIGN_WHILE_HELD),
    # 9: an exception of the completion callback comes out of wait.
    "scheduler-completion-callback-throws": lone(0) + enlist_all(0) + [COMPLETION, 2, PROCESS_ASYNC, 0, 0],
    # 9: a wait on a controller from inside one of its own frames never returns.
    "scheduler-wait-inside-own-frame": lone(0) + enlist_all(0) + [HOST_BEHAVIOUR, 0, WAITS_IN_OWN_FRAME]
    + [PROCESS_ASYNC, 0, 0],

    # Waits, copies and edits.
    # 3: a frame that stopped its controller (the host's stop() here; a veto, a stored failure or
    # the end of one of two frames alike) is still attached, yet an edit is accepted under it.
    "waits-edit-under-a-stopped-frame": HELD_SINK + held_frame(0, 1, STOP_AND_EDIT),

    # Exactness (the exactness issue).
    # 1: a lone walk asks a node that is ready on arrival isReady twice.
    "exactness-isready-asked-again": lone(0) + [PROCESS, 0],
    # 4: a copy of a linked input destroyed after its output reads the destroyed output.
    "exactness-input-copy-outlives-output": create(0, 0, 0, 1, 0) + create(1, 1, 1, 0, 0) + link(1, 0, 0, 0)
    + [COPY_INPUT, 1, 0, DESTROY, 0, DROP_COPY, 0],
    # 7: convertToConnector(nullptr) crashes.
    "exactness-convert-null-parameter": lone(0) + [NULL, NULL_PARAMETER, 0],
    # 8: the librarian's add with a null record leaks the factory it made.
    "exactness-librarian-null-record-leaks": [NULL, NULL_RECORD, 0],
    # 10: a foreign exception stored in a frame loses its text.
    "exactness-foreign-failure-text-in-frame": lone(0) + enlist_all(0) + behaviour(0, FAILS_IN_PROCESS | FOREIGN)
    + [PROCESS_ASYNC, 0, 0],
    # 10: so does one of a failing slice.
    "exactness-foreign-failure-text-in-slice": lone(0) + enlist_all(0)
    + behaviour(0, SLICED | FAILS_IN_SLICE | FOREIGN, 12, 1) + [PROCESS, 0],
    # 11: a synchronous run after a cancel that no wait cleared runs no slice and reports success.
    "exactness-process-after-cancel-computes-nothing": lone(0) + enlist_all(0) + behaviour(0, SLICED, 10, 1)
    + [CANCEL_IDLE, 0, PROCESS, 0],
    # 11: so does one after a failed slice, once the stored failure was emptied.
    "exactness-process-after-failed-slice-computes-nothing": lone(0) + enlist_all(0)
    + behaviour(0, SLICED | FAILS_IN_SLICE, 10, 1) + [PROCESS, 0, NULL, NULL_EXCEPTION, 0]
    + behaviour(0, SLICED, 10, 1) + [PROCESS, 0],
    # 12: a failing slice of a node never handed to a controller reports to no controller.
    "exactness-slice-failure-without-controller": lone(0) + behaviour(0, SLICED | FAILS_IN_SLICE, 10, 1)
    + [PROCESS, 0],
    # 12: after copies, a failing slice reports to the destroyed controller the node names.
    "exactness-slice-failure-destroyed-controller": lone(0) + enlist_all(0)
    + behaviour(0, SLICED | FAILS_IN_SLICE, 10, 1) + [CONTROLLER_LIFE, COPY, 0, 1, CONTROLLER_LIFE, DROP, 0, 0]
    + [SELECT, 1, PROCESS, 0],
    # 12: a failing slice reports to the controller the node names, not the one running its loop.
    "exactness-slice-failure-other-controller": lone(0) + enlist_all(0)
    + behaviour(0, SLICED | FAILS_IN_SLICE, 10, 1) + [CONTROLLER_LIFE, MAKE, 0, 1, SELECT, 1, PROCESS, 0],
    # 14: addNode(nullptr) crashes.
    "exactness-null-add-node": [NULL, NULL_ADD_NODE, 0],
    # 14: processSlices(nullptr) crashes.
    "exactness-null-process-slices": [NULL, NULL_PROCESS_SLICES, 0],
    # 15: registering the very same record again deletes it while it is registered.
    "exactness-librarian-same-record-twice": [LIBRARIAN, 0, 0, 1, LIBRARIAN, 1, 0, 0],
    # A rename whose new name's counter runs out of memory kept the old index under the new
    # name, so the next node of that name got the same identifier.
    "exactness-rename-out-of-memory-shares-identifier": lone(0) + failing(1, [RENAME, 0, 2]) + create(1, 2, 0, 0),
}

if __name__ == "__main__":
    corpus = Path(__file__).resolve().parent / "corpus"
    corpus.mkdir(exist_ok=True)
    for name, program in SEEDS.items():
        (corpus / name).write_bytes(bytes(program))
