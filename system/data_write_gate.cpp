/*
 * Hands every caller the same mutex, a function-local static built once on first use, which C++
 * makes thread-safe.
 */
#include "system/data_write_gate.h"

namespace folvane {

std::mutex& DataWriteGate() {
  static std::mutex gate;
  return gate;
}

}  // namespace folvane
