#include "addressbook/contact_search.h"

#include <array>

#include "system/codepage.h"

namespace folvane {
namespace {

struct InitialRange {
  char letter;
  std::uint16_t first, last;
};

// Inclusive. 0xCBF1..0xCBF9 and 0xD189..0xD1B8 belong to no letter.
constexpr std::array<InitialRange, 23> kInitialRanges{{
    {'a', 0xB0A1, 0xB0C4}, {'b', 0xB0C5, 0xB2C0}, {'c', 0xB2C1, 0xB4ED}, {'d', 0xB4EE, 0xB6E9}, {'e', 0xB6EA, 0xB7A1},
    {'f', 0xB7A2, 0xB8C0}, {'g', 0xB8C1, 0xB9FD}, {'h', 0xB9FE, 0xBBF6}, {'j', 0xBBF7, 0xBFA5}, {'k', 0xBFA6, 0xC0AB},
    {'l', 0xC0AC, 0xC2E7}, {'m', 0xC2E8, 0xC4C2}, {'n', 0xC4C3, 0xC5B5}, {'o', 0xC5B6, 0xC5BD}, {'p', 0xC5BE, 0xC6D9},
    {'q', 0xC6DA, 0xC8BA}, {'r', 0xC8BB, 0xC8F5}, {'s', 0xC8F6, 0xCBF0}, {'t', 0xCBFA, 0xCDD9}, {'w', 0xCDDA, 0xCEF3},
    {'x', 0xCEF4, 0xD188}, {'y', 0xD1B9, 0xD4D0}, {'z', 0xD4D1, 0xD7F9},
}};

bool IsSmallLetter(char byte) { return byte >= 'a' && byte <= 'z'; }

unsigned char Byte(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

}  // namespace

char PinyinInitial(std::uint16_t code) {
  for (const InitialRange& range : kInitialRanges) {
    if (code >= range.first && code <= range.last) return range.letter;
  }
  return 0;
}

bool ContactMatches(std::string_view name, std::string_view query) {
  std::size_t at = 0;
  for (char wanted : query) {
    if (at >= name.size()) return false;
    // A lead byte alone, at the end of a damaged name or before a byte that ends no
    // character, stands for no character and matches no letter.
    if (IsSmallLetter(wanted) && Cp936CharacterLength(name, at) == 2) {
      auto code = static_cast<std::uint16_t>(Byte(name, at) * 256 + Byte(name, at + 1));
      if (PinyinInitial(code) != wanted) return false;
      at += 2;
    } else {
      if (name[at] != wanted) return false;
      ++at;
    }
  }
  return true;
}

}  // namespace folvane
