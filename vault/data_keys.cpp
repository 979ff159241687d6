/*
 * Fills new data keys from the random source, wiping them when any part fails.
 */
#include "vault/data_keys.h"

namespace folvane {

bool MakeDataKeys(DataKeys& keys) {
  if (RandomBytes(keys.id) && RandomBytes(keys.content) && RandomBytes(keys.names)) return true;
  keys.Wipe();
  return false;
}

}  // namespace folvane
