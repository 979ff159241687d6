#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "system/restamp.h"
#include "system/stamped_header.h"
#include "tests/support/memory_files.h"

// Any bytes under each magic of the stamped data files: a restamp either changes only the
// 256 stamp bytes of a file that starts with the magic and a whole stamp, or leaves the
// file as it was; nothing is left beside it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace folvane;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const OwnerStamp stamp = StampOfSerial("FUZZ-DISK");
  for (std::string_view magic : {"DPG2", "ADR_", "EVE_"}) {
    MemoryFiles files;
    files.files["Data\\f"] = bytes;
    std::vector<std::uint8_t> buffer(64);
    RestampResult result = RestampFile(files, "Data\\f", magic, stamp, buffer);
    const std::string& now = files.files["Data\\f"];
    const bool stamped = size >= kStampedHeaderSize && bytes.compare(0, kMagicSize, magic) == 0;
    if (files.files.size() != 1) __builtin_trap();
    switch (result.outcome) {
      case RestampOutcome::Restamped: {
        if (!stamped || now.size() != size) __builtin_trap();
        std::string expected = bytes;
        expected.replace(kMagicSize, kOwnerStampSize, std::string(stamp.begin(), stamp.end()));
        if (now != expected) __builtin_trap();
        break;
      }
      case RestampOutcome::NotStamped:
        if (stamped || now != bytes) __builtin_trap();
        break;
      case RestampOutcome::Failed: __builtin_trap();
    }
  }
  return 0;
}
