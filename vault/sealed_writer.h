#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "system/file_access.h"
#include "vault/data_keys.h"

// The writer of sealed files with its source of file ids and nonces given. The program
// only ever uses SealForWriting (vault/sealed_file.h), which takes them from the system's
// random source; a fixed source lets a test pin the bytes of the format.
namespace folvane {

// Fills the bytes; false when it cannot, and then nothing is written.
using SealingRandom = std::function<bool(std::span<std::uint8_t>)>;

std::unique_ptr<File> SealForWritingWith(std::unique_ptr<File> physical, const DataKeys& keys, std::string_view name,
                                         SealingRandom random);

}  // namespace folvane
