#pragma once

#include "ByteReader.h"
#include "FuzzState.h"

namespace OskanFuzz {

// Operations on the pool's nodes and their connectors. Each reads its arguments from the
// bytes, in the order given in write-seeds.py.
namespace GraphOperations {

void create(FuzzState& state, ByteReader& bytes);
void destroy(FuzzState& state, ByteReader& bytes);
void addConnector(FuzzState& state, ByteReader& bytes);
void link(FuzzState& state, ByteReader& bytes);
void unlink(FuzzState& state, ByteReader& bytes);
void rename(FuzzState& state, ByteReader& bytes);
void dump(FuzzState& state, ByteReader& bytes);
void setData(FuzzState& state, ByteReader& bytes);
void setBehaviour(FuzzState& state, ByteReader& bytes);
// Holding at the gate, failing flushes, waiting inside the node's own frame.
void setHostBehaviour(FuzzState& state, ByteReader& bytes);
// Copies a node's input (the copy reads from the same output) or destroys a copy.
void copyInput(FuzzState& state, ByteReader& bytes);
void dropCopy(FuzzState& state, ByteReader& bytes);

} // namespace GraphOperations

} // namespace OskanFuzz
