#include "catalogue/entry_catalogue.h"

namespace folvane {
namespace {

char FoldByte(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

}  // namespace

bool IsEntryFile(std::string_view name, bool isFolder) {
  if (isFolder || name.size() < kEntryExtension.size()) return false;
  return FoldAsciiCase(name.substr(name.size() - kEntryExtension.size())) == kEntryExtension;
}

std::string_view EntryNameOf(std::string_view fileName) {
  return fileName.substr(0, fileName.size() - kEntryExtension.size());
}

std::string FoldAsciiCase(std::string_view text) {
  std::string folded(text);
  for (char& byte : folded) byte = FoldByte(byte);
  return folded;
}

bool FoldedNameMatches(std::string_view foldedName, std::string_view foldedPattern) {
  return foldedName.find(foldedPattern) != std::string_view::npos;
}

}  // namespace folvane
