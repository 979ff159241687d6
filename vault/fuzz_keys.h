#pragma once

#include "vault/data_keys.h"

// The keys the fuzz targets of vault/ and their seed generators agree on, so that the
// seeds are files the targets can open and the fuzzer starts from inside the format.
namespace folvane {

inline DataKeys FuzzKeys() {
  DataKeys keys;
  for (std::size_t i = 0; i < keys.id.size(); ++i) keys.id[i] = static_cast<std::uint8_t>(0xA0 + i);
  for (std::size_t i = 0; i < keys.content.size(); ++i) keys.content[i] = static_cast<std::uint8_t>(3 * i + 1);
  for (std::size_t i = 0; i < keys.names.size(); ++i) keys.names[i] = static_cast<std::uint8_t>(5 * i + 2);
  return keys;
}

}  // namespace folvane
