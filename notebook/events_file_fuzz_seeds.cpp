// Writes the seed corpus of events_file_fuzz into the folder given: files as they are
// written, and the damaged and refused shapes a reader meets.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "notebook/events_file.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace std::string_literals;

// Builds a notebook of `events` records as the writer encodes them, varying each field by
// position: odd events get content with CRLF, even ones have remind on, the repeat mode cycles
// through i % 3, and the interval is i + 1 minutes in milliseconds.
std::string Notebook(const folvane::OwnerStamp& stamp, int events) {
  folvane::FakeClock clock;
  folvane::EventList list;
  // A non-zero reserved word, so every seed carries a value that a reader must keep through a load
  // and save.
  list.reservedWord = 0x01020304;
  for (int i = 0; i < events; ++i) {
    auto event = std::make_unique<folvane::NoteEvent>();
    folvane::AssignEvent(*event, "name " + std::to_string(i), i % 2 ? "line\r\nline"s : ""s, {2024, 3, 5, 8, 7},
                         {2024, 3, 6, 9, 0}, i % 3, 60000u * static_cast<std::uint32_t>(i + 1), 0, clock);
    event->remind = i % 2 == 0;
    list.Append(std::move(event));
  }
  return folvane::EncodeEventsFile(stamp, list);
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with 2 on wrong usage and 1 when a seed file cannot be written.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  const folvane::OwnerStamp local = folvane::StampOfSerial("FUZZ-DISK");
  const std::string three = Notebook(local, 3);
  std::string zeroInName = Notebook(local, 1);
  // The record starts with a 2-byte name length, so header plus 4 is the third byte of "name 0".
  // It becomes "na\0e 0", which tests the reader's rule that a text ends at a zero byte.
  zeroInName[folvane::kEventsHeaderSize + 4] = '\0';
  std::string bigCount = three;
  // In the little-endian count that closes the header, this is the most significant byte. Setting
  // it to 0x7F makes the count far exceed the three records present.
  bigCount[folvane::kEventsHeaderSize - 1] = '\x7F';
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"empty-notebook", Notebook(local, 0)},
      {"three-events", three},
      {"cut-inside-a-record", three.substr(0, three.size() - 20)},
      {"count-beyond-records", bigCount},
      {"zero-byte-in-a-name", zeroInName},
      {"foreign-stamp", Notebook(folvane::StampOfSerial("OTHER-DISK"), 2)},
      {"wrong-magic", "EVX_" + three.substr(4)},
      {"magic-only", "EVE_"},
  };
  for (const auto& [name, bytes] : seeds) {
    // Binary mode, so the CRLF bytes in contents reach the file unchanged.
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) return 1;
  }
  return 0;
}
