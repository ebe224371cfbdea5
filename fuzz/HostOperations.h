#pragma once

#include "ByteReader.h"
#include "FuzzState.h"

namespace OskanFuzz {

// Operations of a host on the controllers and the librarian, and calls with null arguments.
// Each reads its arguments from the bytes, in the order given in write-seeds.py.
namespace HostOperations {

void select(FuzzState& state, ByteReader& bytes);
// Creates, copies, assigns or destroys a controller, under the nodes that name it.
void controllerLife(FuzzState& state, ByteReader& bytes);
// No completion callback, a counting one or one that throws, on the selected controller.
void setCompletion(FuzzState& state, ByteReader& bytes);
// Passes null where the interface takes a pointer.
void passNull(FuzzState& state, ByteReader& bytes);
// Registers node types (a new record, or one already registered again) and looks them up.
void useLibrarian(FuzzState& state, ByteReader& bytes);

} // namespace HostOperations

} // namespace OskanFuzz
