#include "vault/wildcard.h"

#include <cstddef>
#include <vector>

#include "system/codepage.h"

namespace folvane {
namespace {

// The characters of a code page 936 text, each folded as file names compare.
std::vector<std::string_view> CharactersOf(std::string_view text, std::string& folded) {
  folded = FoldAsciiCaseByCharacter(text);
  std::vector<std::string_view> characters;
  for (std::size_t at = 0; at < folded.size();) {
    std::size_t length = Cp936CharacterLength(folded, at);
    characters.push_back(std::string_view(folded).substr(at, length));
    at += length;
  }
  return characters;
}

}  // namespace

// Greedy matching with one point to come back to: the last "*" seen takes one more
// character of the name each time the rest fails, which is linear for the patterns a
// listing uses and never worse than quadratic.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*") return true;
  std::string foldedPattern;
  std::string foldedName;
  const std::vector<std::string_view> wild = CharactersOf(pattern, foldedPattern);
  const std::vector<std::string_view> text = CharactersOf(name, foldedName);
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t starAt = wild.size();
  std::size_t resumeAt = 0;
  while (t < text.size()) {
    if (p < wild.size() && wild[p] == "*") {
      starAt = p++;
      resumeAt = t;
    } else if (p < wild.size() && (wild[p] == "?" || wild[p] == text[t])) {
      ++p;
      ++t;
    } else if (starAt != wild.size()) {
      p = starAt + 1;
      t = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < wild.size() && wild[p] == "*") ++p;
  return p == wild.size();
}

}  // namespace folvane
