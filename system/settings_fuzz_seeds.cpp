// Writes the seed corpus of settings_fuzz into the folder given: a file as the program
// writes it, and the shapes of a file edited by hand.
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
    return 2;
  }
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"written",
       "AutoBackup.Folder=D:\\\\\xB1\xB8\xB7\xDD\r\nAutoBackup.Versions=1\r\n"
       "AutoBackup.Last=2026-12-18 03:00:00\r\nAutoBackup.Failure=a\\r\\nb\r\n"},
      {"hand-edited", "A=1\nbad line\n=x\nB=\\q\nC=\\\n"},
      {"no-line-end", "Key=value"},
  };
  for (const auto& [name, bytes] : seeds) {
    std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary);
    out << bytes;
    if (!out) return 1;
  }
  return 0;
}
