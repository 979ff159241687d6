// Writes the seed corpus of entry_package_fuzz into the folder given: containers that
// this program writes, and the damaged shapes a reader meets.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "entry/entry_format.h"

namespace {

using folvane::EncodeContainerHeader;
using folvane::EncodeRecordHead;
using folvane::RecordHead;

// Builds one whole record: the head gives the data's size as both its size and its stored size,
// and the data follows, so a reader finds the next head right after it.
std::string Record(const std::string& name, const std::string& data, folvane::FileTime time) {
  std::uint32_t size = static_cast<std::uint32_t>(data.size());
  return EncodeRecordHead(RecordHead{name, size, size, time}) + data;
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly one argument, the corpus folder, is taken; anything else prints the usage and exits
  // with 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  const std::string local = EncodeContainerHeader(folvane::StampOfSerial("FUZZ-DISK"));
  const std::string zero = EncodeContainerHeader(folvane::kZeroStamp);
  // "cut-record" below drops the last 150 bytes of these records, so the file ends halfway through
  // the 300 bytes of the second record's data.
  const std::string two = local + Record("report.final.doc", "hello", 129438076290000000ull) +
                          Record("\xCE\xC4\xBC\xFE.txt", std::string(300, 'x'), 1);
  // Each pair is a file name in the corpus folder and its bytes; "stored-size-past-end" claims a
  // stored size far beyond the three bytes that follow it.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"empty-entry", local},
      {"exported-entry", zero + Record("README", "", 0)},
      {"two-records", two},
      {"cut-record", two.substr(0, two.size() - 150)},
      {"stored-size-past-end", local + EncodeRecordHead(RecordHead{"big", 10, 0xFFFFFFF0u, 0}) + "abc"},
      {"zero-in-name", local + Record(std::string("a\0b", 3), "z", 0)},
      {"path-in-name", local + Record("..\\..\\evil.txt", "e", 0)},
      {"foreign-stamp", EncodeContainerHeader(folvane::StampOfSerial("OTHER")) + Record("x", "y", 0)},
      {"wrong-magic", "DPG1" + local.substr(4)},
      {"short", local.substr(0, 258)},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    // A failed open or write of any seed ends the program with 1, and the seeds already written
    // stay.
    if (!out) return 1;
  }
  return 0;
}
