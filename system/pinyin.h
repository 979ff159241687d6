#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Matching names (code page 936) by what a person types in pinyin: full syllables,
// initials, or both mixed, with every reading of a character.
namespace folvane {

// The readings of one character of code page 936, given by its two bytes; empty for a
// character without a reading (and for anything that is not a two-byte character).
std::vector<std::string_view> PinyinReadings(unsigned char lead, unsigned char trail);

// True for a text that pinyin matching applies to: at least one character, all of them
// ASCII letters.
bool IsPinyinQuery(std::string_view text);

// True when the query (ASCII letters, any case) reads over consecutive characters of the
// name, from any character on: each character gives its first letter, its initial (zh,
// ch, sh), or a whole syllable of one of its readings, the last one also any beginning of
// a syllable; an ASCII letter or digit of the name gives itself. "zs", "zhangsan",
// "zhangs", "zsan" and "zhs" all read over "张三"; "zz" does not.
bool MatchesPinyin(std::string_view name, std::string_view query);

// The same for one query over many names, without allocating for each name.
class PinyinMatcher {
 public:
  explicit PinyinMatcher(std::string_view query);
  bool Matches(std::string_view name);

 private:
  struct Unit {
    char literal = 0;
    const unsigned short* readings = nullptr;
  };
  bool From(std::size_t i, std::size_t j);
  bool Step(std::size_t i, std::size_t j);

  bool pinyin_;
  std::string query_;
  std::vector<Unit> units_;
  std::vector<unsigned char> failed_;
};

}  // namespace folvane
