// Writes the seed corpus of address_book_file_fuzz into the folder given: address books
// as they are written, with the stamp the fuzz target uses, and the damaged shapes a
// reader meets.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "addressbook/address_book_file.h"
#include "system/byte_codec.h"

namespace {

using namespace std::string_literals;

// Builds the magic followed by the owner stamp of the given serial, the same header
// EncodeAddressBook writes, so hand-made seeds pass the magic and stamp checks.
std::string Header(const char* serial) {
  folvane::OwnerStamp stamp = folvane::StampOfSerial(serial);
  return "ADR_"s + std::string(stamp.begin(), stamp.end());
}

// The cast keeps a negative count's bits: -1 becomes the four bytes FF FF FF FF, least significant
// first.
std::string Int32(std::int32_t value) {
  std::string out;
  folvane::AppendLittleEndian(out, static_cast<std::uint32_t>(value), 4);
  return out;
}

std::string Text(const std::string& text) {
  std::string out;
  folvane::AppendLenString(out, text);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  // "FUZZ" is a disk serial the fuzz target gives its two-disk machine, so these seeds get past
  // the stamp check there and reach the records.
  const folvane::OwnerStamp stamp = folvane::StampOfSerial("FUZZ");
  folvane::Contact zhang = folvane::NewContact("\xD5\xC5\xC8\xFD");
  zhang.fields[0].value = "13800000000";
  zhang.fields[5].value = "z@example.org";
  // Reused below: cutting seven bytes ends inside the last record, and keeping 100 bytes ends
  // inside the stamp.
  const std::string two = folvane::EncodeAddressBook({zhang, folvane::NewContact("Li")}, stamp);
  // The hand-built seeds make shapes the encoder never writes: unknown or repeated keys, counts
  // beyond the data, negative counts and bytes after the records.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"empty-book", folvane::EncodeAddressBook({}, stamp)},
      {"two-contacts", two},
      {"two-contacts-cut", two.substr(0, two.size() - 7)},
      {"email-only", Header("FUZZ") + Int32(1) + Text("a") + Int32(1) + Text("\xD3\xCA\xCF\xE4") + Text("a@b")},
      {"unknown-and-twice", Header("FUZZ") + Int32(1) + Text("b") + Int32(3) + Text("X") + Text("1") + Text("QQ") +
                                Text("2") + Text("QQ") + Text("3")},
      {"count-too-large", Header("FUZZ") + Int32(0x7FFFFFFF) + Text("c") + Int32(0)},
      {"field-count-too-large", Header("FUZZ") + Int32(1) + Text("c") + Int32(0x7FFFFFFF) + Text("QQ")},
      {"negative-counts", Header("FUZZ") + Int32(-1)},
      {"trailing-bytes", folvane::EncodeAddressBook({}, stamp) + "tail"},
      {"other-machine", folvane::EncodeAddressBook({zhang}, folvane::StampOfSerial("OTHER"))},
      {"wrong-magic", "EVE_" + two.substr(4)},
      {"header-cut", two.substr(0, 100)},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    // Stops at the first seed that could not be opened or written, returning 1; earlier seeds stay
    // on disk.
    if (!out) return 1;
  }
  return 0;
}
