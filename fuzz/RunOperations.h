#pragma once

#include "ByteReader.h"
#include "FuzzState.h"

namespace OskanFuzz {

// Operations that run, flush, cancel and wait, on the selected controller unless they say
// otherwise. Each reads its arguments from the bytes, in the order given in write-seeds.py.
namespace RunOperations {

void process(FuzzState& state, ByteReader& bytes);
void processAsync(FuzzState& state, ByteReader& bytes);
void flush(FuzzState& state, ByteReader& bytes);
void enlist(FuzzState& state, ByteReader& bytes);
void changeSettings(FuzzState& state, ByteReader& bytes);
// cancelProcess on an idle controller, then stop, flushGraph or wait.
void cancelIdle(FuzzState& state, ByteReader& bytes);
// Frames held at the gate while the host acts on the controller (flush, copy, assign, wait
// with a negative timeout or an interval of 0, another controller's calls, refused edits).
void heldFrame(FuzzState& state, ByteReader& bytes);
// Frames started and waited for while a second thread keeps cancelling.
void cancelFromThread(FuzzState& state, ByteReader& bytes);
// A synchronous run holding a sliced node's lock while a second thread runs and waits for
// another controller's frames that need that node.
void sharedWalk(FuzzState& state, ByteReader& bytes);
// Replaces the shared scheduler by one of 1 or 2 threads.
void changeScheduler(FuzzState& state, ByteReader& bytes);

} // namespace RunOperations

} // namespace OskanFuzz
