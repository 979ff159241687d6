#include <cstddef>
#include <cstdint>
#include <string_view>

#include "history/history_index.h"

// Reads the index as the store does, then writes back what it read: a record that was
// read whole must come back as the same bytes, and read again as the same record.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace folvane;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  HistoryIndex index = DecodeHistoryIndex(bytes);
  if (index.verdict == HistoryIndexVerdict::WrongFormat && !index.records.empty()) __builtin_trap();
  std::size_t items = 0;
  for (const HistoryRecord& record : index.records) {
    items += record.items.size();
    CalendarTimeOf(record.time);
  }
  // Every item takes at least its fixed bytes: a count cannot make more than the file holds.
  if (items > size / 40) __builtin_trap();
  HistoryIndex again = DecodeHistoryIndex(EncodeHistoryIndex(index.records));
  if (again.verdict != HistoryIndexVerdict::Whole || again.records != index.records) __builtin_trap();
  return 0;
}
