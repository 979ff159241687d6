/*
 * Handles code page 936 bytes character by character, telling a double-byte character from single
 * bytes so that folding ASCII capitals never touches a second byte. Case-folding, comparison and
 * prefix cutting each walk the text with their own rule for how wide a character is.
 */
#include "system/codepage.h"

namespace folvane {
namespace {

char FoldAsciiByte(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

// Bytes 0x40 to 0xFE other than 0x7F can end a double-byte character.
bool CanEndDoubleByteCharacter(unsigned char byte) { return byte >= 0x40 && byte <= 0xFE && byte != 0x7F; }

}  // namespace

std::size_t Cp936CharacterLength(std::string_view text, std::size_t at) {
  // A lead byte on the last byte, or before a byte that cannot end a character, counts as one
  // byte.
  if (!IsCp936LeadByte(static_cast<unsigned char>(text[at])) || at + 1 >= text.size()) return 1;
  return CanEndDoubleByteCharacter(static_cast<unsigned char>(text[at + 1])) ? 2 : 1;
}

std::string FoldAsciiCase(std::string_view text) {
  std::string folded(text);
  for (char& byte : folded) byte = FoldAsciiByte(byte);
  return folded;
}

std::string FoldAsciiCaseByCharacter(std::string_view text) {
  std::string folded(text);
  for (std::size_t at = 0; at < folded.size(); at += Cp936CharacterLength(folded, at)) {
    // Only the first byte of each character is folded, so a second byte such as 0x41 stays.
    folded[at] = FoldAsciiByte(folded[at]);
  }
  return folded;
}

bool EqualsFoldingAsciiCase(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (std::size_t at = 0; at < left.size();) {
    std::size_t length = Cp936CharacterLength(left, at);
    // A two-byte character must match exactly; a single byte matches when both fold to the same
    // byte.
    if (length == 2 ? left.substr(at, 2) != right.substr(at, 2) : FoldAsciiByte(left[at]) != FoldAsciiByte(right[at])) {
      return false;
    }
    at += length;
  }
  return true;
}

std::string_view Cp936Prefix(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    // A lead byte counts two whatever follows, so "ab" followed by a trailing lead byte, cut at
    // 10, gives "ab".
    std::size_t width = IsCp936LeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
    if (end + width > maxBytes || end + width > text.size()) break;
    end += width;
  }
  return text.substr(0, end);
}

}  // namespace folvane
