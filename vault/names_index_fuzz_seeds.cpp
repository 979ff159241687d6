// Writes the seed corpus of names_index_fuzz into the folder given: indexes of files and
// folders in Latin letters and code page 936, an empty one, and cut and foreign shapes.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "vault/names_index.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  using folvane::NamesIndex;
  using Kind = folvane::NamesIndexEntry::Kind;
  const NamesIndex archive{42,
                           {{Kind::File, "Alpha.dpg"},
                            {Kind::Folder, "History"},
                            {Kind::Folder, "History\\Blobs"},
                            {Kind::File, "History\\Blobs\\0123456789abcdef"},
                            {Kind::File, "\xC8\xD5\xBC\xC7.dpg"},
                            {Kind::File, "AddresList.dat"}}};
  const std::string whole = folvane::EncodeNamesIndex(archive);
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"archive", whole},
      {"empty", folvane::EncodeNamesIndex(NamesIndex{1, {}})},
      {"odd-names",
       folvane::EncodeNamesIndex(NamesIndex{
           3, {{Kind::File, "\\lead"}, {Kind::Folder, "trail\\"}, {Kind::File, ".."}, {Kind::File, "\x81"}}})},
      {"cut", whole.substr(0, whole.size() - 3)},
      {"short", "\x01\x02"},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) return 1;
  }
  return 0;
}
