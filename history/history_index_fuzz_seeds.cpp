// Writes the seed corpus of history_index_fuzz into the folder given: indexes that the
// store writes, and the damaged shapes a reader meets.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "history/history_index.h"

namespace {

using namespace folvane;

// Fills the digest with seed, seed+1, and so on, so each item's hash differs by its seed; the size
// need not match any bytes, since only the index is written.
HistoryItem Item(std::string name, FileChange change, std::uint8_t seed, std::uint32_t size) {
  HistoryItem item{std::move(name), change, {}};
  for (std::size_t i = 0; i < item.state.hash.size(); ++i) item.state.hash[i] = static_cast<std::uint8_t>(seed + i);
  item.state.size = size;
  item.state.writeTime = 129438076290000000ull;
  return item;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  const HistorySecond time = HistorySecondOf(2024, 3, 5, 8, 7, 0);
  const std::vector<HistoryRecord> records = {
      {HistoryRecordKind::Save, time, "\xCE\xC4\xBC\xFE", {Item("a.txt", FileChange::Imported, 1, 5)}},
      {HistoryRecordKind::Save,
       time + 600,
       "\xCE\xC4\xBC\xFE",
       {Item("a.txt", FileChange::Earlier, 2, 9), Item("a.txt", FileChange::Modified, 3, 6),
        Item("b", FileChange::Removed, 4, 1)}},
      {HistoryRecordKind::EntryDeleted, time + 1200, "\xCE\xC4\xBC\xFE", {}},
  };
  const std::string whole = EncodeHistoryIndex(records);
  std::string hugeCount = EncodeHistoryIndex({records[0]});
  // Header 8, record length 4, kind 1, time 8, entry length 2 and its four bytes put the item
  // count at offset 27; +3 is its highest byte, so a count of one becomes 0x7F000001.
  hugeCount[8 + 4 + 1 + 8 + 2 + 4 + 3] = '\x7F';
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"empty", EncodeHistoryIndex({})},           {"three-records", whole},
      {"cut", whole.substr(0, whole.size() - 20)}, {"huge-count", hugeCount},
      {"wrong-magic", "FVH0" + whole.substr(4)},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) return 1;
  }
  return 0;
}
