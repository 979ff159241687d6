#pragma once

#include <mutex>

// The one gate between the writers of the program's files and a backup that copies them
// from a thread of its own. The platform's FileAccess holds it for every step that puts
// a file in another's place or takes one away (Replace, Move, Delete, MoveToRecycleBin);
// the backup holds it while it copies one file, from its open to its close. So a copy is
// always of one whole version of a file, and a save that comes meanwhile waits for that
// one file, not for the whole backup; on Windows it would otherwise fail, as a file open
// for reading cannot be replaced or moved.
//
// Whoever holds the gate calls none of those four steps until it lets go.
namespace folvane {

std::mutex& DataWriteGate();

}  // namespace folvane
