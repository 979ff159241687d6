#include <cstddef>
#include <cstdint>
#include <string>

#include "system/settings_file.h"
#include "tests/support/memory_files.h"

// Any bytes as the settings file: the reader stays inside them, every key it gives is
// one it could write, and what it gives is written and read back unchanged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace folvane;
  MemoryFiles files;
  files.files[kSettingsFile] = std::string(reinterpret_cast<const char*>(data), size);
  Settings settings = ReadSettings(files, kSettingsFile);
  for (const auto& [key, value] : settings.Values()) {
    if (!IsSettingsKey(key)) __builtin_trap();
  }
  if (ParseSettings(EncodeSettings(settings)) != settings) __builtin_trap();
  return 0;
}
